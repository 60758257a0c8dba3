// SPDX-License-Identifier: MIT

#include "tool/edit/names.h"

#include <cstdio>
#include <cstring>

#include "port/text.h"
#include "port/utf8.h"
#include "tool/catalogue/catalogue.h"
#include "tool/catalogue/selection.h"

namespace d88 {

namespace {

// The index that "#N" names; -1 when entry is no such text, and a number
// past every entry for one that is too large.
int32_t EntryNumber(const char* entry) {
  if (entry[0] != '#' || entry[1] == '\0') return -1;
  int32_t number = 0;
  for (const char* c = entry + 1; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return -1;
    // Past the last entry it stays past it, and never overflows.
    if (number <= kCatalogueEntryCount) number = number * 10 + (*c - '0');
  }
  return number;
}

}  // namespace

EntryLookup FindEntries(const char* entry, const uint8_t* catalogue,
                        int32_t* matches, int32_t* count) {
  *count = 0;
  if (entry[0] == '\0') return EntryLookup::kEmpty;
  const int32_t number = EntryNumber(entry);
  if (number >= kCatalogueEntryCount) return EntryLookup::kNoNumber;
  if (number >= 0) {
    if (!IsEntryInUse(CatalogueEntryBytes(catalogue, number))) {
      return EntryLookup::kUnused;
    }
    matches[(*count)++] = number;
    return EntryLookup::kFound;
  }
  for (int32_t i = 0; i < kCatalogueEntryCount; ++i) {
    const uint8_t* bytes = CatalogueEntryBytes(catalogue, i);
    if (!IsEntryInUse(bytes)) continue;
    CatalogueEntry decoded;
    DecodeCatalogueEntry(bytes, &decoded);
    if (NameMatches(entry, decoded.name)) matches[(*count)++] = i;
  }
  return *count > 0 ? EntryLookup::kFound : EntryLookup::kNotFound;
}

Refusal CheckNewName(const char* name, char (&cp932)[kCatalogueNameSize + 1]) {
  cp932[0] = '\0';
  if (name[0] == '\0') return Refusal::kNameEmpty;
  // Room for a name too long, to tell it from one that cannot be spelled.
  char spelled[256];
  if (!port::HostNameToCp932(name, spelled, sizeof spelled)) {
    return std::strlen(name) >= sizeof spelled ? Refusal::kNameTooLong
                                               : Refusal::kNameNotCp932;
  }
  const size_t length = std::strlen(spelled);
  if (length > static_cast<size_t>(kCatalogueNameSize)) {
    return Refusal::kNameTooLong;
  }
  // Where names are their bytes (the C locale), the bytes must be code
  // page 932 text too: a locale that converts names could not spell them.
  for (size_t at = 0; at < length;) {
    uint32_t code_point = 0;
    at += static_cast<size_t>(
        port::DecodeCp932(reinterpret_cast<const uint8_t*>(spelled) + at,
                          static_cast<int32_t>(length - at), &code_point));
    if (code_point == 0xFFFD) return Refusal::kNameNotCp932;
  }
  Refusal problem = Refusal::kNone;
  for (size_t i = 0; i < length; ++i) {
    const uint8_t byte = static_cast<uint8_t>(spelled[i]);
    if (byte == ' ') problem = Refusal::kNameSpace;
    if (byte < 0x20 || byte == 0x7F) problem = Refusal::kNameControl;
  }
  if (problem != Refusal::kNone) return problem;
  if (spelled[0] == '.') return Refusal::kNameDotFirst;
  char host_name[port::kMaxHostFileName];
  if (!IsSafeFileName(spelled) || !port::HostFileName(spelled, host_name) ||
      std::strcmp(host_name, name) != 0) {
    return Refusal::kNameChanges;
  }
  std::memcpy(cp932, spelled, length + 1);
  return Refusal::kNone;
}

int32_t FindOtherSpellings(const char* name, const char* host_name,
                           OtherSpelling* others) {
  if (!port::NamesDependOnLocale()) return 0;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(name);
  const int32_t length = static_cast<int32_t>(std::strlen(name));
  char utf8[port::kMaxHostFileName];
  size_t used = 0;
  bool ascii = true;
  for (int32_t at = 0; at < length;) {
    uint32_t code_point = 0;
    ascii = ascii && bytes[at] < 0x80;
    at += port::DecodeCp932(bytes + at, length - at, &code_point);
    // An entry name of 9 bytes takes at most 27 in UTF-8.
    if (code_point == 0xFFFD || used + port::kMaxUtf8Bytes >= sizeof utf8) {
      return 0;
    }
    used += static_cast<size_t>(port::EncodeUtf8(code_point, utf8 + used));
  }
  if (ascii) return 0;
  utf8[used] = '\0';
  int32_t count = 0;
  const auto add = [&](Spelling spelling, const char* spelled) {
    if (std::strcmp(spelled, host_name) == 0) return;
    if (count > 0 && std::strcmp(spelled, others[0].host_name) == 0) return;
    others[count].spelling = spelling;
    std::snprintf(others[count].host_name, sizeof others[count].host_name, "%s",
                  spelled);
    ++count;
  };
  add(Spelling::kCp932, name);
  add(Spelling::kUtf8, utf8);
  return count;
}

}  // namespace d88
