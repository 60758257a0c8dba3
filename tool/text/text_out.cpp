// SPDX-License-Identifier: MIT

#include "tool/text/text_out.h"

#include <cstring>
#include <iterator>

#include "port/text.h"
#include "port/utf8.h"

namespace d88 {

namespace {

bool IsControl(uint32_t c) { return (c >= 0x01 && c <= 0x1F) || c == 0x7F; }

}  // namespace

TextOut::TextOut(std::FILE* stream)
    : stream_(stream), kind_(port::GetTextStream(stream)) {}

// Kept text is spelled as a converting stream that is no terminal spells
// it, in UTF-8.
TextOut::TextOut(char* buffer, size_t room, uint32_t* scratch)
    : stream_(nullptr),
      kind_{true, false},
      buffer_(buffer),
      room_(room),
      scratch_(scratch) {}

void TextOut::Track(const port::Status& status) {
  if (!status.ok() && status_.ok()) status_ = status;
}

void TextOut::Put(const char* bytes, size_t size) {
  if (buffer_ == nullptr) {
    Track(port::WriteBytes(stream_, bytes, size));
    return;
  }
  const size_t taken = size < room_ - kept_ ? size : room_ - kept_;
  std::memcpy(buffer_ + kept_, bytes, taken);
  kept_ += taken;
}

void TextOut::PutCodePoints(const uint32_t* code_points, int32_t count) {
  if (buffer_ == nullptr) {
    Track(port::WriteCodePoints(stream_, code_points, count));
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    char utf8[port::kMaxUtf8Bytes];
    Put(utf8, static_cast<size_t>(port::EncodeUtf8(code_points[i], utf8)));
  }
}

bool TextOut::Flush() {
  if (buffer_ == nullptr) Track(port::FlushStream(stream_));
  return ok();
}

void TextOut::Ascii(const char* text) { Put(text, std::strlen(text)); }

void TextOut::Format(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Ascii(text);
}

void TextOut::Cp932(const char* text, Controls controls) {
  Cp932(text, std::strlen(text), controls);
}

void TextOut::Cp932(const char* text, size_t size, Controls controls) {
  const bool mask = controls == Controls::kShownEverywhere ||
                    (controls == Controls::kShownOnTerminal && kind_.terminal);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
  if (!kind_.converts && !mask) {
    Put(text, size);
    return;
  }
  // Masked, as its bytes: a byte that forms no character may begin an 8-bit
  // escape or control sequence (0x9B is CSI, 0x9D OSC) for a terminal that
  // reads them, so it shows as '?', as controls do. Converted, such a byte
  // is U+FFFD, which no terminal acts on.
  char spelled[128];
  size_t spelled_size = 0;
  uint32_t code_points[64];
  int32_t count = 0;
  for (size_t at = 0; at < size;) {
    uint32_t code_point = 0;
    const int32_t used = port::DecodeCp932(
        bytes + at, static_cast<int32_t>(size - at), &code_point);
    const bool shown = mask && (IsControl(code_point) || code_point == 0xFFFD);
    if (kind_.converts) {
      code_points[count++] = shown && code_point != 0xFFFD ? '?' : code_point;
    } else if (shown) {
      spelled[spelled_size++] = '?';
    } else {
      std::memcpy(spelled + spelled_size, text + at, static_cast<size_t>(used));
      spelled_size += static_cast<size_t>(used);
    }
    at += static_cast<size_t>(used);
    if (count == 64 || (count > 0 && at == size)) {
      PutCodePoints(code_points, count);
      count = 0;
    }
    if (spelled_size > sizeof spelled - 2 || (spelled_size > 0 && at == size)) {
      Put(spelled, spelled_size);
      spelled_size = 0;
    }
  }
}

void TextOut::EscapedCp932(const char* text) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
  const size_t size = std::strlen(text);
  for (size_t at = 0; at < size;) {
    uint32_t code_point = 0;
    const size_t used = static_cast<size_t>(port::DecodeCp932(
        bytes + at, static_cast<int32_t>(size - at), &code_point));
    // Both bytes of a double-byte character, though the second may look
    // like ASCII.
    for (size_t i = at; i < at + used; ++i) {
      if (used == 1 && bytes[i] == '\\') {
        Ascii("\\\\");
      } else if (used == 1 && bytes[i] >= 0x20 && bytes[i] < 0x7F) {
        Put(text + i, 1);
      } else {
        Format("\\x%02X", static_cast<unsigned>(bytes[i]));
      }
    }
    at += used;
  }
}

void TextOut::Spelled(const char* cp932, size_t cp932_size, const char* utf8,
                      size_t utf8_size) {
  if (!kind_.converts) {
    Put(cp932, cp932_size);
    return;
  }
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(utf8);
  uint32_t code_points[64];
  int32_t count = 0;
  for (size_t at = 0; at < utf8_size;) {
    at +=
        static_cast<size_t>(port::DecodeUtf8(bytes + at, &code_points[count]));
    ++count;
    if (count == 64 || at >= utf8_size) {
      PutCodePoints(code_points, count);
      count = 0;
    }
  }
}

void TextOut::PaddedName(const char* name, int32_t width, Controls controls) {
  const size_t size = std::strlen(name);
  Cp932(name, size, controls);
  // A code page 932 byte is a column: single bytes are ASCII or half-width
  // katakana, double-byte characters are full width.
  for (int32_t pad = width - static_cast<int32_t>(size); pad > 0; --pad) {
    Put(" ", 1);
  }
}

void TextOut::User(const char* text) {
  if (buffer_ == nullptr) {
    Track(port::WriteUserText(stream_, text));
    return;
  }
  // Paths are shorter; longer text is kept as its bytes.
  const int32_t count =
      port::DecodeHostText(text, scratch_, kScratchCodePoints);
  if (count < 0) {
    Ascii(text);
  } else {
    PutCodePoints(scratch_, count);
  }
}

void TextOut::Bytes(const uint8_t* data, size_t size) {
  Put(reinterpret_cast<const char*>(data), size);
}

void TextOut::Utf8(const char* text, size_t size) {
  if (buffer_ == nullptr) {
    Track(port::WriteUtf8(stream_, text, size));
  } else {
    Put(text, size);
  }
}

}  // namespace d88
