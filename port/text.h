// SPDX-License-Identifier: MIT

// Text on the host: how code page 932 text of the image (entry and disk
// names, the tools' Japanese messages) is spelled there.
//
// Code page 932 is Shift_JIS with the Windows extensions. Where the host has
// an encoding of its own (a POSIX locale whose code set is not ASCII; on
// Windows, file names and consoles, which are Unicode), text is converted
// for it; elsewhere (the C locale) it stays its bytes.

#ifndef PORT_TEXT_H_
#define PORT_TEXT_H_

#include <cstddef>
#include <cstdint>

namespace port {

// Reads the host's text settings: on POSIX the character type of the
// environment's locale. Call it once, before any text is converted.
void SetUpText();

// Host: the locale that the environment names for the character type when
// SetUpText could not load it and its code set is not code page 932, so
// that text stays code page 932 bytes although the user asked for another
// encoding; null otherwise, and always on Windows.
const char* UnloadedLocale();

// Host: the user's interface language where the environment names no
// locale, as a locale name ("ja", "en"): on Windows the user's UI language;
// null on POSIX, where no locale means the C locale. For tests under Wine,
// whose UI language is English, D88_TEST_UI_LANGUAGE (a locale name) stands
// in for Windows' own on that host.
const char* DefaultUiLanguage();

// True when code page 932 text is converted for the host's own encoding in
// file names and, on POSIX, in every text written; false in the C locale.
// On Windows, consoles decide for themselves (port/console.h).
bool ConvertsText();

// True where the name a file of an entry gets depends on the locale (POSIX
// and WASI: its code page 932 bytes in the C locale, converted in others),
// so that a folder made under one locale may hold names another does not
// look for; false on Windows, whose file names are Unicode in every locale.
bool NamesDependOnLocale();

// Decodes the code page 932 character at text[0] (of size bytes): sets
// *code_point and returns the bytes it takes, 1 or 2. A byte that does not
// decode (a lone lead byte, a pair the code page does not define, and the
// single bytes 0x80, 0xA0 and 0xFD to 0xFF) gives U+FFFD and takes 1 byte.
// Works in every locale, before SetUpText too. Requires size >= 1.
int32_t DecodeCp932(const uint8_t* text, int32_t size, uint32_t* code_point);

// Spells count code points in the locale's code set (POSIX; where text is
// not converted, only ASCII) into out, which has room bytes; a character the
// code set cannot spell becomes '?'. Sets *used to the code points taken and
// returns the bytes written, stopping early when out is full. Requires
// ConvertsText() on POSIX; on Windows it spells UTF-8.
size_t SpellText(const uint32_t* code_points, int32_t count, char* out,
                 size_t room, int32_t* used);

// Decodes text as the host spells arguments: in the locale's code set where
// text is converted, as code page 932 (as entry names are) where it is not,
// in UTF-8 on Windows. Fills code_points, which has room for room of them;
// each byte that does not decode gives U+FFFD. Returns how many it filled,
// or -1 when they do not fit.
int32_t DecodeHostText(const char* text, uint32_t* code_points, int32_t room);

// True when the host file names a and b (as HostFileName makes them) name
// one file: equal bytes, and on Windows also equal but for case.
bool SameHostName(const char* a, const char* b);

// Room for any host file name HostFileName makes.
constexpr size_t kMaxHostFileName = 64;

// Fills host_name with the entry name (code page 932, at most 9 bytes) as
// this host's file system takes it: unchanged where text is not converted,
// else spelled in the locale's code set (POSIX) or in UTF-8, the form paths
// take (Windows). Returns false when it cannot name a plain file in the
// current folder here: it does not decode, cannot be spelled, or is a name
// the host keeps for itself or changes (on Windows: reserved characters and
// device names, a trailing '.' or space). Requires the name to have passed
// the rules every host shares (not empty, not "." or "..", no '/').
bool HostFileName(const char* name, char (&host_name)[kMaxHostFileName]);

// Writes the code page 932 code of code_point at out (room for 2 bytes),
// the code that DecodeCp932 reads back as it, and returns its bytes; 0
// where there is none (U+301C, which some converters write as 81 60, the
// code of U+FF5E, has none). Of a character's two or three codes it writes
// the one Windows writes: JIS X 0208's, else NEC row 13's (0x87), else the
// IBM extension's (0xFA to 0xFC), never the NEC-selected copy (0xED, 0xEE);
// so every host spells a character alike. Works in every locale.
int32_t SpellCp932(uint32_t code_point, char* out);

// Fills cp932 (room bytes) with the host file name host_name (as
// GetArguments gives names) spelled in code page 932, zero-terminated:
// unchanged where text is not converted, else decoded as DecodeHostText
// does and each character spelled by SpellCp932. Returns false when a
// character has no code or the result does not fit. Requires room <= 256.
bool HostNameToCp932(const char* host_name, char* cp932, size_t room);

}  // namespace port

#endif  // PORT_TEXT_H_
