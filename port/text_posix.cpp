// SPDX-License-Identifier: MIT

#include <iconv.h>
#include <langinfo.h>
#include <strings.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "port/cp932.h"
#include "port/text.h"

namespace port {

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// The converter from UTF-32 to the locale's code set, opened by SetUpText
// where text is converted. Converting in two steps tells a byte that does not
// decode from a character the locale cannot spell, which one step would
// report alike.
iconv_t to_locale = kNoConverter;
// From the locale's code set to UTF-32, for text the user gives.
iconv_t from_locale = kNoConverter;
bool ascii_is_ascii = false;
// The locale the environment named but SetUpText could not load.
const char* unloaded_locale = nullptr;

// True when the locale called name would spell text in code page 932, so
// that staying in its bytes loses nothing.
bool NamesCp932(const char* name) {
  const char* code_set = std::strchr(name, '.');
  if (code_set == nullptr) return false;
  ++code_set;
  const size_t length = std::strcspn(code_set, "@");
  for (const char* cp932 : {"SJIS", "Shift_JIS", "Shift-JIS", "CP932",
                            "Windows-31J", "MS932", "PCK"}) {
    if (std::strlen(cp932) == length &&
        strncasecmp(code_set, cp932, length) == 0) {
      return true;
    }
  }
  return false;
}

bool IsAsciiCodeSet(const char* code_set) {
  // The names C libraries give the code set of the C and POSIX locales.
  for (const char* name : {"ANSI_X3.4-1968", "ASCII", "US-ASCII", "646"}) {
    if (strcasecmp(code_set, name) == 0) return true;
  }
  return false;
}

// Appends the locale's spelling of code_point at *out, which has *room bytes.
// Returns false, leaving *out as it was, when the code set cannot spell it or
// *room is too small.
bool Encode(uint32_t code_point, char** out, size_t* room) {
  uint8_t utf32[4];
  for (int i = 0; i < 4; ++i) {
    utf32[i] = static_cast<uint8_t>(code_point >> (8 * i));
  }
  char* in = reinterpret_cast<char*>(utf32);
  size_t in_left = sizeof utf32;
  char* const start = *out;
  const size_t start_room = *room;
  if (iconv(to_locale, &in, &in_left, out, room) == static_cast<size_t>(-1)) {
    *out = start;
    *room = start_room;
    return false;
  }
  return true;
}

// Ends a spelling in a code set with shift states. Returns false when *room
// is too small.
bool EndEncoding(char** out, size_t* room) {
  return iconv(to_locale, nullptr, nullptr, out, room) !=
         static_cast<size_t>(-1);
}

}  // namespace

void SetUpText() {
  if (setlocale(LC_CTYPE, "") == nullptr) {
    // The variable that names the character type's locale, as the C
    // library reads them.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* name = std::getenv(variable);
      if (name == nullptr || name[0] == '\0') continue;
      if (!NamesCp932(name)) unloaded_locale = name;
      break;
    }
  }
  // The code set decides, not the locale's name: C.UTF-8 is UTF-8.
  const char* code_set = nl_langinfo(CODESET);
  if (!IsAsciiCodeSet(code_set)) {
    to_locale = iconv_open(code_set, "UTF-32LE");
    from_locale = iconv_open("UTF-32LE", code_set);
  }
  if (to_locale == kNoConverter) return;
  // Where the code set spells ASCII as ASCII, as nearly all do, text that is
  // all ASCII needs no conversion.
  char spelled[256];
  char* out = spelled;
  size_t room = sizeof spelled;
  iconv(to_locale, nullptr, nullptr, nullptr, nullptr);
  bool same = true;
  for (uint32_t c = 1; c < 128; ++c) same = same && Encode(c, &out, &room);
  same = same && EndEncoding(&out, &room) && out - spelled == 127;
  for (int i = 0; same && i < 127; ++i) same = spelled[i] == i + 1;
  ascii_is_ascii = same;
}

const char* UnloadedLocale() { return unloaded_locale; }

const char* DefaultUiLanguage() { return nullptr; }

bool NamesDependOnLocale() { return true; }

bool ConvertsText() { return to_locale != kNoConverter; }

// The table is made from the C library's own code page 932 and checked
// against it, so that every POSIX host reads names as glibc does.
int32_t DecodeCp932(const uint8_t* text, int32_t size, uint32_t* code_point) {
  return DecodeCp932ByTable(text, size, code_point);
}

size_t SpellText(const uint32_t* code_points, int32_t count, char* out,
                 size_t room, int32_t* used) {
  char* const start = out;
  int32_t i = 0;
  if (ascii_is_ascii || to_locale == kNoConverter) {
    for (; i < count && code_points[i] < 0x80 && room > 0; ++i, --room) {
      *out++ = static_cast<char>(code_points[i]);
    }
  }
  if (to_locale == kNoConverter) {
    // Without a converter only ASCII can be spelled.
    for (; i < count && room > 0; ++i, --room) {
      *out++ = code_points[i] < 0x80 ? static_cast<char>(code_points[i]) : '?';
    }
  } else if (i < count) {
    iconv(to_locale, nullptr, nullptr, nullptr, nullptr);
    // Room kept for the end of a shift state and a '?'.
    constexpr size_t kReserve = 16;
    for (; i < count && room > kReserve; ++i) {
      if (!Encode(code_points[i], &out, &room)) Encode('?', &out, &room);
    }
    EndEncoding(&out, &room);
  }
  *used = i;
  return static_cast<size_t>(out - start);
}

int32_t DecodeHostText(const char* text, uint32_t* code_points, int32_t room) {
  const size_t length = std::strlen(text);
  int32_t count = 0;
  if (!ConvertsText() || from_locale == kNoConverter) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
    for (size_t at = 0; at < length; ++count) {
      if (count == room) return -1;
      at += static_cast<size_t>(DecodeCp932(
          bytes + at, static_cast<int32_t>(length - at), &code_points[count]));
    }
    return count;
  }
  char* in = const_cast<char*>(text);
  size_t in_left = length;
  iconv(from_locale, nullptr, nullptr, nullptr, nullptr);
  while (in_left > 0) {
    if (count == room) return -1;
    // Room for one character: the conversion stops after it.
    uint8_t utf32[4];
    char* out = reinterpret_cast<char*>(utf32);
    size_t out_left = sizeof utf32;
    const size_t before = in_left;
    iconv(from_locale, &in, &in_left, &out, &out_left);
    if (out_left == 0) {
      code_points[count++] = static_cast<uint32_t>(utf32[0]) |
                             static_cast<uint32_t>(utf32[1]) << 8 |
                             static_cast<uint32_t>(utf32[2]) << 16 |
                             static_cast<uint32_t>(utf32[3]) << 24;
    } else if (in_left == before) {
      // A byte that does not decode, or an incomplete character at the end.
      code_points[count++] = 0xFFFD;
      ++in;
      --in_left;
      iconv(from_locale, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return count;
}

bool SameHostName(const char* a, const char* b) {
  return std::strcmp(a, b) == 0;
}

bool HostFileName(const char* name, char (&host_name)[kMaxHostFileName]) {
  const size_t length = std::strlen(name);
  if (!ConvertsText()) {
    if (length >= kMaxHostFileName) return false;
    std::memcpy(host_name, name, length + 1);
    return true;
  }
  const uint8_t* text = reinterpret_cast<const uint8_t*>(name);
  size_t ascii = 0;
  while (ascii < length && text[ascii] < 0x80) ++ascii;
  if (ascii == length && ascii_is_ascii) {
    if (length >= kMaxHostFileName) return false;
    std::memcpy(host_name, name, length + 1);
    return true;
  }
  char* out = host_name;
  size_t room = kMaxHostFileName - 1;
  iconv(to_locale, nullptr, nullptr, nullptr, nullptr);
  for (size_t at = 0; at < length;) {
    uint32_t code_point = 0;
    at += static_cast<size_t>(
        DecodeCp932(text + at, static_cast<int32_t>(length - at), &code_point));
    if (code_point == 0xFFFD || !Encode(code_point, &out, &room)) return false;
  }
  if (!EndEncoding(&out, &room)) return false;
  *out = '\0';
  // No code set in use spells a character with a '/' byte, but the file
  // system would take one as a folder: make sure.
  return std::strchr(host_name, '/') == nullptr &&
         std::strcmp(host_name, ".") != 0 && std::strcmp(host_name, "..") != 0;
}

}  // namespace port
