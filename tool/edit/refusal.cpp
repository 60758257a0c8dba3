// SPDX-License-Identifier: MIT

#include "tool/edit/refusal.h"

#include <iterator>

namespace d88 {
namespace {

using F = RefusalFiller;

// In the order of Refusal, from kCannotRead on.
constexpr RefusalMessage kRefusalMessages[] = {
    {MessageId::kPutCannotRead, {F::kFile, F::kReason}},
    {MessageId::kPutNotRegular, {F::kFile}},
    {MessageId::kPutEmpty, {F::kFile}},
    {MessageId::kPutTooLarge, {F::kFile, F::kFileSize, F::kMaxFileSize}},
    {MessageId::kPutIsImage, {F::kFile}},
    {MessageId::kPutNoRoom, {F::kFile, F::kFileSize, F::kLongestRun}},
    {MessageId::kPutNoRoomShared,
     {F::kFile, F::kFileSize, F::kLongestRun, F::kOther, F::kOtherName}},
    {MessageId::kPutNoRoomCatalogue, {F::kFile, F::kFileSize, F::kLongestRun}},
    {MessageId::kNameNotCp932, {F::kFile, F::kRefusedName, F::kEntryName}},
    {MessageId::kNameEmpty, {F::kFile, F::kRefusedName, F::kEntryName}},
    {MessageId::kNameTooLong, {F::kFile, F::kRefusedName, F::kEntryName}},
    {MessageId::kNameSpace, {F::kFile, F::kRefusedName, F::kEntryName}},
    {MessageId::kNameControl, {F::kFile, F::kRefusedName, F::kEntryName}},
    {MessageId::kNameDotFirst, {F::kFile, F::kRefusedName, F::kEntryName}},
    {MessageId::kNameChanges, {F::kFile, F::kRefusedName, F::kEntryName}},
    {MessageId::kNameTaken,
     {F::kFile, F::kRefusedName, F::kEntryName, F::kOther, F::kOtherName}},
    {MessageId::kAddTaken, {F::kFile}},
    {MessageId::kAddNoEntry, {F::kFile}},
    {MessageId::kEntryEmpty, {F::kRefused}},
    {MessageId::kEntryNotFound, {F::kEntry, F::kRefused}},
    {MessageId::kEntryNoNumber, {F::kEntry, F::kRefused, F::kLastEntry}},
    {MessageId::kEntryUnused, {F::kEntry, F::kRefused}},
    {MessageId::kEntryAmbiguous, {F::kEntry, F::kRefused, F::kOther}},
    {MessageId::kEntryDeletedToo, {F::kEntryName, F::kRefused, F::kIndex}},
    {MessageId::kEntryRenamedTwice, {F::kEntryName, F::kRefused, F::kIndex}},
    {MessageId::kPutOtherSpelling, {F::kFile, F::kEntryName, F::kLocale}},
    {MessageId::kCatalogueInRun,
     {F::kSubject, F::kRefused, F::kOther, F::kOtherName}},
    {MessageId::kSectorNotFound, {F::kEntry}},
    {MessageId::kSectorAmbiguous, {F::kEntry, F::kOther}},
    {MessageId::kSectorTooLong, {F::kEntry, F::kFileSize, F::kPadded}},
    {MessageId::kSectorShort, {F::kEntry, F::kFileSize, F::kPadded}},
    {MessageId::kSectorConflict, {F::kEntry}},
};

// The count of rows must equal kSectorConflict's value, the number of refusals after kNone, so
// adding a refusal without a row (or a row without a refusal) stops the build; only the count is
// checked, so each row must still sit at its refusal's place in the enum's order. Rows that name
// fewer than five fillers have the rest zeroed, which is kEnd, so a message's list ends at its
// first kEnd.
static_assert(std::size(kRefusalMessages) ==
                  static_cast<size_t>(Refusal::kSectorConflict),
              "one message for each refusal");

}  // namespace

// Looks the refusal's row up directly, with no search and no check of the value passed.
const RefusalMessage& MessageOf(Refusal refusal) {
  // kNone has no row, so the table starts at kCannotRead (1) and the row is the enum value less
  // one: kCannotRead takes row 0 and kSectorConflict (32) takes row 31. Passing kNone would index
  // before the table, hence the header's precondition.
  return kRefusalMessages[static_cast<size_t>(refusal) - 1];
}

}  // namespace d88
