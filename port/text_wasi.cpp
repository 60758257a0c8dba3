// SPDX-License-Identifier: MIT

// Text on WASI. The module's C library knows two kinds of locale: C, where
// nothing is converted, and UTF-8 ones such as C.UTF-8, the code set the
// browser's WASI shim spells paths in. Its iconv has Shift_JIS but not code
// page 932, and decodes some codes wrongly: code page 932 is read and
// spelled with the project's own table (port/cp932.h), which a POSIX host's
// iconv agrees with, so that a name reads as on a POSIX host.

#include <langinfo.h>
#include <strings.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "port/cp932.h"
#include "port/text.h"
#include "port/utf8.h"

namespace port {

namespace {

bool utf8 = false;
// The locale the environment named but SetUpText could not load.
const char* unloaded_locale = nullptr;

}  // namespace

void SetUpText() {
  if (setlocale(LC_CTYPE, "") == nullptr) {
    // The variable that names the character type's locale, as the C
    // library reads them.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* name = std::getenv(variable);
      if (name == nullptr || name[0] == '\0') continue;
      unloaded_locale = name;
      break;
    }
  }
  utf8 = strcasecmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

const char* UnloadedLocale() { return unloaded_locale; }

// No host interface language reaches a module: no locale means C.
const char* DefaultUiLanguage() { return nullptr; }

bool NamesDependOnLocale() { return true; }

bool ConvertsText() { return utf8; }

int32_t DecodeCp932(const uint8_t* text, int32_t size, uint32_t* code_point) {
  return DecodeCp932ByTable(text, size, code_point);
}

int32_t DecodeHostText(const char* text, uint32_t* code_points, int32_t room) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
  const size_t length = std::strlen(text);
  int32_t count = 0;
  for (size_t at = 0; at < length; ++count) {
    if (count == room) return -1;
    at += static_cast<size_t>(
        utf8 ? DecodeUtf8(bytes + at, &code_points[count])
             : DecodeCp932(bytes + at, static_cast<int32_t>(length - at),
                           &code_points[count]));
  }
  return count;
}

bool SameHostName(const char* a, const char* b) {
  return std::strcmp(a, b) == 0;
}

size_t SpellText(const uint32_t* code_points, int32_t count, char* out,
                 size_t room, int32_t* used) {
  size_t written = 0;
  int32_t i = 0;
  for (; i < count; ++i) {
    char spelled[kMaxUtf8Bytes];
    const uint32_t c = code_points[i];
    // Without conversion only ASCII can be spelled.
    const bool spellable = utf8 ? IsScalarValue(c) : c < 0x80;
    const size_t size =
        static_cast<size_t>(EncodeUtf8(spellable ? c : '?', spelled));
    if (room - written < size) break;
    std::memcpy(out + written, spelled, size);
    written += size;
  }
  *used = i;
  return written;
}

bool HostFileName(const char* name, char (&host_name)[kMaxHostFileName]) {
  const size_t length = std::strlen(name);
  if (!utf8) {
    if (length >= kMaxHostFileName) return false;
    std::memcpy(host_name, name, length + 1);
    return true;
  }
  const uint8_t* text = reinterpret_cast<const uint8_t*>(name);
  size_t written = 0;
  for (size_t at = 0; at < length;) {
    uint32_t code_point = 0;
    at += static_cast<size_t>(
        DecodeCp932(text + at, static_cast<int32_t>(length - at), &code_point));
    if (code_point == 0xFFFD || written + kMaxUtf8Bytes >= kMaxHostFileName) {
      return false;
    }
    written += static_cast<size_t>(EncodeUtf8(code_point, host_name + written));
  }
  host_name[written] = '\0';
  // A code point of a character beyond ASCII never spells '/', '.' or "..":
  // the rules every host shares already hold.
  return true;
}

}  // namespace port
