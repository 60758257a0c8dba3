// SPDX-License-Identifier: MIT

#include "tool/text_out.h"

#include <cstring>

#include "port/text.h"
#include "port/utf8.h"

namespace d88 {

namespace {

bool IsControl(uint32_t c) { return (c >= 0x01 && c <= 0x1F) || c == 0x7F; }

}  // namespace

TextOut::TextOut(std::FILE* stream)
    : stream_(stream), kind_(port::GetTextStream(stream)) {}

void TextOut::Track(const port::Status& status) {
  if (!status.ok() && status_.ok()) status_ = status;
}

bool TextOut::Flush() {
  Track(port::FlushStream(stream_));
  return ok();
}

void TextOut::Ascii(const char* text) {
  Track(port::WriteBytes(stream_, text, std::strlen(text)));
}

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
    Track(port::WriteBytes(stream_, text, size));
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
      Track(port::WriteCodePoints(stream_, code_points, count));
      count = 0;
    }
    if (spelled_size > sizeof spelled - 2 || (spelled_size > 0 && at == size)) {
      Track(port::WriteBytes(stream_, spelled, spelled_size));
      spelled_size = 0;
    }
  }
}

void TextOut::Spelled(const char* cp932, size_t cp932_size, const char* utf8,
                      size_t utf8_size) {
  if (!kind_.converts) {
    Track(port::WriteBytes(stream_, cp932, cp932_size));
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
      Track(port::WriteCodePoints(stream_, code_points, count));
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
    Track(port::WriteBytes(stream_, " ", 1));
  }
}

void TextOut::User(const char* text) {
  Track(port::WriteUserText(stream_, text));
}

void TextOut::Bytes(const uint8_t* data, size_t size) {
  Track(port::WriteBytes(stream_, reinterpret_cast<const char*>(data), size));
}

void TextOut::Utf8(const char* text, size_t size) {
  Track(port::WriteUtf8(stream_, text, size));
}

}  // namespace d88
