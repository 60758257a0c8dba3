// SPDX-License-Identifier: MIT

#include "tool/text/json_writer.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "port/check.h"
#include "port/text.h"
#include "port/utf8.h"

namespace d88 {

namespace {

// Decodes the UTF-8 sequence at text[0] (of size bytes): sets *code_point
// and returns its length, or 1 with U+FFFD for a byte that starts no valid
// sequence. Requires size >= 1.
size_t DecodeUtf8(const uint8_t* text, size_t size, uint32_t* code_point) {
  *code_point = 0xFFFD;
  // Bytes below 0x80 are ASCII and decode to themselves.
  const uint8_t first = text[0];
  if (first < 0x80) {
    *code_point = first;
    return 1;
  }
  size_t length = 0;
  uint32_t value = 0;
  uint32_t least = 0;  // the smallest value this length may carry
  // The lead byte gives the length and the top bits of the value. For example, 0xE3 gives length 3
  // and a starting value of 0x03.
  if ((first & 0xE0) == 0xC0) {
    length = 2;
    value = first & 0x1Fu;
    least = 0x80;
  } else if ((first & 0xF0) == 0xE0) {
    length = 3;
    value = first & 0x0Fu;
    least = 0x800;
  } else if ((first & 0xF8) == 0xF0) {
    length = 4;
    value = first & 0x07u;
    least = 0x10000;
  } else {
    // A continuation byte, or a lead byte of 0xF8 or above, starts no sequence.
    return 1;
  }
  // A sequence cut off by the end of the text consumes only its lead byte.
  if (length > size) return 1;
  for (size_t i = 1; i < length; ++i) {
    // Only the lead byte is consumed here, so the byte that broke the sequence is decoded afresh
    // on the next call.
    if ((text[i] & 0xC0) != 0x80) return 1;
    value = (value << 6) | (text[i] & 0x3Fu);
  }
  // This rejects overlong forms (C0 80 would give 0, below 0x80), values beyond U+10FFFF, and
  // surrogates.
  if (value < least || value > 0x10FFFF ||
      (value >= 0xD800 && value <= 0xDFFF)) {
    return 1;
  }
  *code_point = value;
  return length;
}

}  // namespace

// first_ and object_ are value-initialised to all false.
JsonWriter::JsonWriter(TextOut* out)
    : out_(out),
      depth_(0),
      first_(),
      object_(),
      after_key_(false),
      has_value_(false),
      pending_size_(0) {}

void JsonWriter::BeforeValue() {
  // At the top level, there is no separator, and only one value is allowed.
  if (depth_ == 0) {
    D88_CHECK(!has_value_);  // a document holds one value
    has_value_ = true;
    return;
  }
  // In an object, Key has already written the comma, so the value only clears the waiting key.
  if (object_[depth_ - 1]) {
    D88_CHECK(after_key_);  // in an object, a value follows its Key
    after_key_ = false;
    return;
  }
  Separate();
}

void JsonWriter::Separate() {
  if (!first_[depth_ - 1]) out_->Ascii(",");
  first_[depth_ - 1] = false;
}

void JsonWriter::Open(const char* bracket, bool object) {
  // Depth is checked before anything is written, so an overflow aborts without emitting a bracket.
  D88_CHECK(depth_ < kMaxDepth);
  BeforeValue();
  out_->Ascii(bracket);
  // BeforeValue has already counted this container as an item of its parent; the new level starts
  // with nothing in it.
  first_[depth_] = true;
  object_[depth_] = object;
  ++depth_;
}

void JsonWriter::Close(const char* bracket, bool object) {
  D88_CHECK(depth_ > 0);
  D88_CHECK(object_[depth_ - 1] == object);  // the kind its Begin opened
  D88_CHECK(!after_key_);
  --depth_;
  out_->Ascii(bracket);
}

void JsonWriter::BeginObject() { Open("{", true); }

void JsonWriter::EndObject() { Close("}", true); }

void JsonWriter::BeginArray() { Open("[", false); }

void JsonWriter::EndArray() { Close("]", false); }

void JsonWriter::Key(const char* key) {
  D88_CHECK(depth_ > 0 && object_[depth_ - 1]);
  D88_CHECK(!after_key_);
  Separate();
  // Keys get the same escaping and U+FFFD replacement as strings, but without BeforeValue.
  QuotedString(key, std::strlen(key));
  out_->Ascii(":");
  after_key_ = true;
}

void JsonWriter::FlushString() {
  out_->Utf8(pending_, pending_size_);
  pending_size_ = 0;
}

void JsonWriter::CodePoint(uint32_t c) {
  // The 8 bytes of room cover the longest escape (6) plus the terminating NUL that snprintf
  // writes, and also a 4-byte UTF-8 sequence.
  if (pending_size_ + 8 > sizeof pending_) FlushString();
  char* out = pending_ + pending_size_;
  if (c == '"' || c == '\\') {
    out[0] = '\\';
    out[1] = static_cast<char>(c);
    pending_size_ += 2;
  } else if (c < 0x20 || c == 0x7F) {
    // Controls written out, so that no terminal acts on them.
    std::snprintf(out, 7, "\\u%04x", static_cast<unsigned>(c));
    pending_size_ += 6;
  } else {
    pending_size_ += static_cast<size_t>(port::EncodeUtf8(c, out));
  }
}

void JsonWriter::String(const char* utf8) { String(utf8, std::strlen(utf8)); }

void JsonWriter::String(const char* utf8, size_t size) {
  BeforeValue();
  QuotedString(utf8, size);
}

void JsonWriter::QuotedString(const char* utf8, size_t size) {
  out_->Ascii("\"");
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(utf8);
  for (size_t at = 0; at < size;) {
    uint32_t code_point = 0;
    // Each step advances by at least one byte, so the loop always ends, even on bad input.
    at += DecodeUtf8(bytes + at, size - at, &code_point);
    CodePoint(code_point);
  }
  // Flushing leaves pending_ empty, so no string's bytes spill into the next one.
  FlushString();
  out_->Ascii("\"");
}

void JsonWriter::Cp932String(const char* text) {
  BeforeValue();
  out_->Ascii("\"");
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
  const int32_t size = static_cast<int32_t>(std::strlen(text));
  for (int32_t at = 0; at < size;) {
    uint32_t code_point = 0;
    at += port::DecodeCp932(bytes + at, size - at, &code_point);
    CodePoint(code_point);
  }
  FlushString();
  out_->Ascii("\"");
}

void JsonWriter::HexString(const char* bytes) {
  BeforeValue();
  out_->Ascii("\"");
  // The bytes end at the first zero, so a zero byte can never appear in the hex output.
  for (const char* p = bytes; *p != '\0'; ++p) {
    out_->Format("%02x", static_cast<unsigned>(static_cast<uint8_t>(*p)));
  }
  out_->Ascii("\"");
}

void JsonWriter::Int(int64_t value) {
  BeforeValue();
  out_->Format("%" PRId64, value);
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  out_->Ascii(value ? "true" : "false");
}

void JsonWriter::Null() {
  BeforeValue();
  out_->Ascii("null");
}

void JsonWriter::End() {
  // End requires that a value was written and that every container has been closed.
  D88_CHECK(has_value_);
  D88_CHECK(depth_ == 0);
  out_->Ascii("\n");
}

}  // namespace d88
