// SPDX-License-Identifier: MIT

// Why an edit cannot be made, and the message that says so. Any refusal
// means nothing is written.

#ifndef TOOL_EDIT_REFUSAL_H_
#define TOOL_EDIT_REFUSAL_H_

#include <cstdint>

#include "tool/text/messages.h"

namespace d88 {

// The edit's fields each refusal sets are named beside it.
enum class Refusal : uint8_t {
  kNone,
  kCannotRead,       // the file cannot be looked at or read: reason says why
  kNotRegular,       // a folder, device or pipe
  kEmpty,            // an entry is never emptied by a put
  kTooLarge,         // more than kMaxPutFileSize bytes
  kIsImage,          // the file is one of the images
  kNoRoom,           // no free run long enough: longest_run
  kNoRoomShared,     // and its own run is shared: other says with which
  kNoRoomCatalogue,  // and its own run holds the catalogue
  kNameNotCp932,     // a new name with no code page 932 spelling
  kNameEmpty,        // an empty new name
  kNameTooLong,      // more than 9 bytes in code page 932
  kNameSpace,        // a space would end the name
  kNameControl,      // a control character
  kNameDotFirst,     // d88extract refuses names beginning with '.'
  kNameChanges,      // d88extract would write it under another name
  kNameTaken,        // another entry gives the same file: other says which
  kFileTaken,        // --add: an entry already writes this file
  kNoFreeEntry,      // --add: no entry was unused before the run
  kEntryEmpty,       // ENTRY is empty
  kEntryNotFound,    // no entry in use has the name
  kEntryNoNumber,    // "#N" beyond the last entry
  kEntryUnused,      // "#N" of an unused entry
  kEntryAmbiguous,   // a rename's name that several entries have: other
                     // says how many
  kDeletedToo,       // a rename of an entry that the run deletes
  kRenamedTwice,     // a second rename of one entry
  kOtherSpelling,    // the entry's file is absent by this locale's name but
                     // there, differing from the entry, by the name another
                     // locale gives it (host_name): other is its Spelling
  kCatalogueInRun,   // the catalogue bytes it changes lie in the run of an
                     // entry that would then read otherwise: other says
                     // which
  kSectorNotFound,   // --sector: no such disk, track or record
  kSectorAmbiguous,  // --sector: several records have the R: other says
                     // how many
  kSectorTooLong,    // --sector: the file is longer than the record's data
  kSectorShort,      // --sector: shorter, without --pad
  kSectorConflict,   // --sector: another write of the run reaches it
};

// What fills a refusal's message, one placeholder after another.
enum class RefusalFiller : uint8_t {
  kEnd,          // no more
  kFile,         // the file of a put or add, a rename's new name; '' if empty
  kReason,       // why the file could not be read
  kFileSize,     // the file's bytes
  kMaxFileSize,  // the most a put takes
  kLongestRun,   // the bytes of the longest free run
  kRefused,      // what was refused: "cannot put", "cannot rename" ...
  kRefusedName,  // the same, said of a new name: "cannot rename to" ...
  kEntryName,    // the entry's name in the catalogue
  kEntry,        // ENTRY as given
  kLastEntry,    // the number of the last entry
  kIndex,        // the entry's number
  kOther,        // the edit's other: an entry's number or a count
  kOtherName,    // the name of the entry numbered other
  kLocale,       // the locale that spells the file as other says
  kSubject,      // the file of a put; otherwise the entry's name
  kPadded,       // the bytes a sector edit's record holds
};

constexpr int kMaxRefusalFillers = 5;

struct RefusalMessage {
  MessageId id;
  RefusalFiller fillers[kMaxRefusalFillers];
};

// The message that says refusal, and what fills it. Requires refusal not
// to be kNone.
const RefusalMessage& MessageOf(Refusal refusal);

}  // namespace d88

#endif  // TOOL_EDIT_REFUSAL_H_
