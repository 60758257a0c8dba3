// SPDX-License-Identifier: MIT

#include "tool/edit_names.h"

#include <cstring>

#include "port/text.h"
#include "tool/catalogue.h"
#include "tool/selection.h"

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

NewNameProblem CheckNewName(const char* name,
                            char (&cp932)[kCatalogueNameSize + 1]) {
  cp932[0] = '\0';
  if (name[0] == '\0') return NewNameProblem::kEmpty;
  // Room for a name too long, to tell it from one that cannot be spelled.
  char spelled[256];
  if (!port::HostNameToCp932(name, spelled, sizeof spelled)) {
    return std::strlen(name) >= sizeof spelled ? NewNameProblem::kTooLong
                                               : NewNameProblem::kNotCp932;
  }
  const size_t length = std::strlen(spelled);
  if (length > static_cast<size_t>(kCatalogueNameSize)) {
    return NewNameProblem::kTooLong;
  }
  NewNameProblem problem = NewNameProblem::kNone;
  for (size_t i = 0; i < length; ++i) {
    const uint8_t byte = static_cast<uint8_t>(spelled[i]);
    if (byte == ' ') problem = NewNameProblem::kSpace;
    if (byte < 0x20 || byte == 0x7F) problem = NewNameProblem::kControl;
  }
  if (problem != NewNameProblem::kNone) return problem;
  if (spelled[0] == '.') return NewNameProblem::kDotFirst;
  char host_name[port::kMaxHostFileName];
  if (!IsSafeFileName(spelled) || !port::HostFileName(spelled, host_name) ||
      std::strcmp(host_name, name) != 0) {
    return NewNameProblem::kChanges;
  }
  std::memcpy(cp932, spelled, length + 1);
  return NewNameProblem::kNone;
}

}  // namespace d88
