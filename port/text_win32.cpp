// SPDX-License-Identifier: MIT

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "port/text.h"
#include "port/utf8.h"
#include "port/windows_name.h"

namespace port {

namespace {

// Entry names and the tools' messages are code page 932 text on every
// Windows, whatever the system's own code page.
constexpr UINT kImageCodePage = 932;
// An entry name of 9 bytes is at most 9 UTF-16 units.
constexpr int kMaxWideName = 16;

// Fills wide with the entry name decoded character by character; false when
// a byte does not decode or the name is too long.
bool DecodeName(const char* name, wchar_t (&wide)[kMaxWideName]) {
  const uint8_t* text = reinterpret_cast<const uint8_t*>(name);
  const int32_t length = static_cast<int32_t>(std::strlen(name));
  int units = 0;
  for (int32_t at = 0; at < length;) {
    uint32_t code_point = 0;
    at += DecodeCp932(text + at, length - at, &code_point);
    if (code_point == 0xFFFD || code_point > 0xFFFF ||
        units >= kMaxWideName - 1) {
      return false;
    }
    wide[units++] = static_cast<wchar_t>(code_point);
  }
  wide[units] = L'\0';
  return true;
}

}  // namespace

// Windows text needs no settings: consoles are Unicode, files and pipes get
// the bytes.
void SetUpText() {}

// No locale is loaded: nothing can fail to load.
const char* UnloadedLocale() { return nullptr; }

const char* DefaultUiLanguage() {
  const char* stand_in = std::getenv("D88_TEST_UI_LANGUAGE");
  if (stand_in != nullptr && stand_in[0] != '\0') return stand_in;
  static char name[16];
  const LANGID language = GetUserDefaultUILanguage();
  if (GetLocaleInfoA(MAKELCID(language, SORT_DEFAULT), LOCALE_SISO639LANGNAME,
                     name, sizeof name) <= 0) {
    return nullptr;
  }
  return name;
}

// File names are Unicode whatever the locale.
bool NamesDependOnLocale() { return false; }

bool ConvertsText() { return true; }

int32_t DecodeCp932(const uint8_t* text, int32_t size, uint32_t* code_point) {
  *code_point = 0xFFFD;
  const uint8_t first = text[0];
  // Windows maps these to a control and to private-use characters, while
  // the C library rejects them: as undecodable, every host agrees.
  if (first == 0x80 || first == 0xA0 || first >= 0xFD) return 1;
  // MB_ERR_INVALID_CHARS fails a whole string without saying where: one
  // character at a time, then.
  const int length =
      IsDBCSLeadByteEx(kImageCodePage, first) && size >= 2 ? 2 : 1;
  wchar_t wide[2];
  if (MultiByteToWideChar(kImageCodePage, MB_ERR_INVALID_CHARS,
                          reinterpret_cast<const char*>(text), length, wide,
                          2) != 1) {
    return 1;
  }
  *code_point = static_cast<uint16_t>(wide[0]);
  return length;
}

size_t SpellText(const uint32_t* code_points, int32_t count, char* out,
                 size_t room, int32_t* used) {
  size_t size = 0;
  int32_t i = 0;
  for (; i < count; ++i) {
    uint32_t c = code_points[i];
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = '?';
    const size_t bytes = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    if (size + bytes > room) break;
    if (bytes == 1) {
      out[size++] = static_cast<char>(c);
      continue;
    }
    const uint8_t lead = bytes == 2 ? 0xC0 : bytes == 3 ? 0xE0 : 0xF0;
    out[size++] = static_cast<char>(lead | (c >> (6 * (bytes - 1))));
    for (size_t k = bytes - 1; k > 0; --k) {
      out[size++] = static_cast<char>(0x80 | ((c >> (6 * (k - 1))) & 0x3F));
    }
  }
  *used = i;
  return size;
}

int32_t DecodeHostText(const char* text, uint32_t* code_points, int32_t room) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
  int32_t count = 0;
  for (size_t at = 0; bytes[at] != 0; ++count) {
    if (count == room) return -1;
    at += static_cast<size_t>(DecodeUtf8(bytes + at, &code_points[count]));
  }
  return count;
}

bool SameHostName(const char* a, const char* b) {
  wchar_t wide_a[kMaxWideName * 2];
  wchar_t wide_b[kMaxWideName * 2];
  const int units_a = MultiByteToWideChar(CP_UTF8, 0, a, -1, wide_a,
                                          static_cast<int>(std::size(wide_a)));
  const int units_b = MultiByteToWideChar(CP_UTF8, 0, b, -1, wide_b,
                                          static_cast<int>(std::size(wide_b)));
  if (units_a <= 0 || units_b <= 0) return std::strcmp(a, b) == 0;
  // The file system's own comparison: equal but for case.
  return CompareStringOrdinal(wide_a, -1, wide_b, -1, TRUE) == CSTR_EQUAL;
}

bool HostFileName(const char* name, char (&host_name)[kMaxHostFileName]) {
  wchar_t wide[kMaxWideName];
  if (!WindowsTakesName(name) || !DecodeName(name, wide)) return false;
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, wide, -1, host_name,
                          static_cast<int>(kMaxHostFileName), nullptr, nullptr);
  return bytes > 0;
}

}  // namespace port
