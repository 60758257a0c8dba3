// SPDX-License-Identifier: MIT

// Names in edits: the ENTRY a command line gives (a name, or "#N", the
// entry's index from 0 as d88info numbers it), and the new names of renames
// and added files, which must come back from d88extract as the same file.

#ifndef TOOL_EDIT_NAMES_H_
#define TOOL_EDIT_NAMES_H_

#include <cstddef>
#include <cstdint>

#include "port/text.h"
#include "tool/catalogue/format.h"
#include "tool/edit/refusal.h"

namespace d88 {

// How an ENTRY was looked up.
enum class EntryLookup : uint8_t {
  kFound,     // one entry or more in use: matches says which
  kEmpty,     // an empty ENTRY names nothing (every unused entry's name is
              // empty)
  kNotFound,  // no entry in use has the name
  kNoNumber,  // "#N" with N past the last entry
  kUnused,    // "#N" of an entry that is not in use
};

// Looks entry (host text, as arguments are spelled) up in catalogue (2,048
// bytes): "#" and decimal digits name the entry of that index, in use or
// not; any other text names every entry in use whose name it matches as an
// --only pattern without wildcards would. Fills matches (room for
// kCatalogueEntryCount) in catalogue order and sets *count. Requires
// port::SetUpText to have run.
EntryLookup FindEntries(const char* entry, const uint8_t* catalogue,
                        int32_t* matches, int32_t* count);

// Checks name (a host file name, as arguments are spelled) as the new name
// of an entry and fills cp932 (room for kCatalogueNameSize + 1 bytes) with
// its code page 932 spelling, zero-terminated. The name must give, back
// through d88extract, exactly the file name it is. Returns Refusal::kNone,
// or the kName refusal that says why it cannot be. Requires
// port::SetUpText to have run.
Refusal CheckNewName(const char* name, char (&cp932)[kCatalogueNameSize + 1]);

// How a file of an entry is named under a locale other than this one.
enum class Spelling : uint8_t {
  kCp932,  // its code page 932 bytes, as the C locale names it
  kUtf8,   // in UTF-8, as a UTF-8 locale names it
};

struct OtherSpelling {
  Spelling spelling;
  char host_name[port::kMaxHostFileName];
};

constexpr int32_t kMaxOtherSpellings = 2;

// Fills others (room for kMaxOtherSpellings) with the names a file of the
// entry called name (code page 932) has under the C locale and under a
// UTF-8 locale, where they differ from host_name, this locale's, and from
// each other: a folder extracted in a UTF-8 locale, or unpacked from a zip
// of UTF-8 names, holds names that the C locale spells otherwise. Returns
// how many it filled: none for a name of ASCII alone, one that does not
// decode, or on a host whose names do not depend on the locale.
int32_t FindOtherSpellings(const char* name, const char* host_name,
                           OtherSpelling* others);

}  // namespace d88

#endif  // TOOL_EDIT_NAMES_H_
