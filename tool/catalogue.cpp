// SPDX-License-Identifier: MIT

#include "tool/catalogue.h"

#include <cstring>

#include "port/output_file.h"
#include "port/text.h"
#include "tool/messages.h"

namespace d88 {

namespace {

// Holds the catalogue that ExtractCatalogue reads; its 2048 bytes stay in place while every entry
// is decoded from them.
uint8_t catalogue_buffer[kCatalogueSize];
// Shared by ExtractFile and ExtractCatalogue, so each plan's bytes must be carried out before the
// next read overwrites them. One entry asks for at most 255 × 1024 = 261120 bytes, within these
// 409600.
uint8_t extraction_buffer[kExtractionBufferSize];

// Writes message on a line of its own, after "NAME: " unless name is null.
void Report(const ExtractionOutput& out, const char* name,
            const char* message) {
  // Keeps the listing so far ahead of the message on a shared terminal.
  out.listing->Flush();
  // A null name marks a message about the whole catalogue rather than one file.
  if (name != nullptr) {
    out.messages->Cp932(name, TextOut::Controls::kShownOnTerminal);
    out.messages->Ascii(": ");
  }
  out.messages->Cp932(message, TextOut::Controls::kKept);
  out.messages->Ascii("\n");
}

}  // namespace

// Copies name bytes until the first space or the ninth byte, so "DATA1    " becomes "DATA1" and
// nine non-space bytes fill name[0..8] with the terminator at name[9]. A name that starts with a
// space comes out empty, which IsSafeFileName refuses.
void DecodeCatalogueEntry(const uint8_t* bytes, CatalogueEntry* entry) {
  int32_t i = 0;
  for (; i < kCatalogueNameSize && bytes[i] != ' '; ++i) {
    entry->name[i] = static_cast<char>(bytes[i]);
  }
  entry->name[i] = '\0';
  entry->track = bytes[12];
  entry->sector = bytes[13];
  // A count byte of 0x0A gives 10240 bytes; the largest, 0xFF, gives 261120.
  entry->length = bytes[14] * kFileSectorSize;
  entry->disk = bytes[15];
}

bool SelectEntryDisk(D88Image* image, const CatalogueEntry& entry) {
  const bool selected = image->SelectDisk(entry.disk);
  // The sector range is set whether or not the disk was selected.
  image->SetSectorRange(kFirstFileSector, kLastFileSector);
  return selected;
}

// Numbers are hexadecimal, so a one-sector file shows SIZE:400 and ten sectors show SIZE:2800.
void WriteListingLine(TextOut* out, const CatalogueEntry& entry) {
  out->PaddedName(entry.name, kCatalogueNameSize,
                  TextOut::Controls::kShownOnTerminal);
  out->Format(
      "  DISK:%02x TRK:%02x SEC:%02x SIZE:%02x\n",
      static_cast<unsigned>(entry.disk), static_cast<unsigned>(entry.track),
      static_cast<unsigned>(entry.sector), static_cast<unsigned>(entry.length));
}

bool IsSafeFileName(const char* name) {
  if (name[0] == '\0' || std::strcmp(name, ".") == 0 ||
      std::strcmp(name, "..") == 0 || std::strchr(name, '/') != nullptr) {
    return false;
  }
  char host_name[port::kMaxHostFileName];
  // Only whether the host takes the name matters here; the converted name is dropped.
  return port::HostFileName(name, host_name);
}

RunOutcome ReadRun(D88Image* image, int32_t track, int32_t c, int32_t h,
                   int32_t r, int32_t n, uint8_t* buffer, int32_t total) {
  // Returns before the buffer is touched, so a zero length needs no room at all.
  if (total <= 0) return {RunEnd::kEmpty, 0};
  // An earlier, longer entry must not show through where this run stops.
  std::memset(buffer, 0, static_cast<size_t>(total));
  RunStop stop;
  const int32_t bytes =
      image->ReadSectors(track, c, h, r, n, buffer, total, &stop);
  if (bytes == total) return {RunEnd::kComplete, bytes};
  // Where the run stopped says why.
  switch (stop.end) {
    // The sector was located but held fewer bytes than its piece.
    case LookupEnd::kFound:
      return {RunEnd::kSectorShort, bytes};
    case LookupEnd::kNoTrack:
      return {RunEnd::kNoTrack, bytes};
    case LookupEnd::kCutShort:
      return {RunEnd::kCutShort, bytes};
    case LookupEnd::kReadError:
      return {RunEnd::kReadError, bytes};
    // Both fall through to kSectorMissing after the switch.
    case LookupEnd::kNotFound:
    case LookupEnd::kCountZero:
      break;
  }
  return {RunEnd::kSectorMissing, bytes};
}

RunOutcome ReadCatalogue(D88Image* image, uint8_t* catalogue) {
  const bool selected = image->SelectDisk(0);
  image->SetSectorRange(kFirstFileSector, kLastFileSector);
  // Zeroing makes each of the 118 entries decode with an empty name and length 0, so the loop
  // plans nothing for them.
  if (!selected) {
    std::memset(catalogue, 0, kCatalogueSize);
    return {RunEnd::kNoDisk, 0};
  }
  // Track 1 lies on cylinder 0, head 1; 2048 bytes are sectors 1 and 2 of 1024 bytes.
  return ReadRun(image, kCatalogueTrack, kCatalogueTrack / 2,
                 kCatalogueTrack % 2, kFirstFileSector, kFileSizeCode,
                 catalogue, kCatalogueSize);
}

ExtractionPlan PlanRun(D88Image* image, const char* name, int32_t track,
                       int32_t c, int32_t h, int32_t r, int32_t n,
                       uint8_t* buffer, int32_t total) {
  const RunOutcome run = ReadRun(image, track, c, h, r, n, buffer, total);
  // The checks run in this order: an unreadable run is reported as unreadable even when its name
  // would also be refused.
  if (run.end == RunEnd::kEmpty) return {run, Action::kNone};
  // A run that stopped after some whole pieces still counts as readable and is written partly.
  if (run.bytes_read == 0) return {run, Action::kUnreadable};
  if (!IsSafeFileName(name)) return {run, Action::kRefuseName};
  return {run, Action::kWrite};
}

ExtractionPlan PlanEntry(D88Image* image, const CatalogueEntry& entry,
                         uint8_t* buffer) {
  if (!SelectEntryDisk(image, entry)) {
    // A zero-length entry on a missing disk stays silent; any other is reported unreadable.
    if (entry.length == 0) return {{RunEnd::kEmpty, 0}, Action::kNone};
    return {{RunEnd::kNoDisk, 0}, Action::kUnreadable};
  }
  return PlanRun(image, entry.name, entry.track, entry.track / 2,
                 entry.track % 2, entry.sector, kFileSizeCode, buffer,
                 entry.length);
}

ExtractResult CarryOut(const ExtractionPlan& plan, const char* name,
                       const uint8_t* data, int32_t length,
                       const ExtractionOutput& out, port::Status* failure) {
  switch (plan.action) {
    case Action::kNone:
      return ExtractResult::kNothing;
    case Action::kUnreadable:
      Report(out, name, kUnreadableFileMessage);
      return ExtractResult::kUnreadable;
    case Action::kRefuseName:
      Report(out, name, kRefusedNameMessage);
      return ExtractResult::kRefusedName;
    case Action::kWrite:
      break;
  }
  // A failed write says more than a partial message could: no file was
  // written. The plan has already found the name fit for this host.
  char host_name[port::kMaxHostFileName];
  // The result is ignored because PlanRun has already checked this name through IsSafeFileName.
  port::HostFileName(name, host_name);
  const port::Status written = port::WriteWholeFile(host_name, data, length);
  if (!written.ok()) {
    if (failure != nullptr) *failure = written;
    Report(out, name, kWriteFailedMessage);
    return ExtractResult::kWriteFailed;
  }
  // Reported only after the write succeeded; a failed write is reported as that alone.
  if (plan.partial()) {
    Report(out, name, kPartialFileMessage);
    return ExtractResult::kWrittenPartly;
  }
  return ExtractResult::kWritten;
}

ExtractResult ExtractFile(D88Image* image, const ExtractionOutput& out,
                          const char* name, int32_t track, int32_t c, int32_t h,
                          int32_t r, int32_t n, int32_t skip, int32_t length) {
  // Summing in 64 bits keeps a large skip plus length from wrapping past the check.
  if (skip < 0 || length < 0 ||
      static_cast<int64_t>(skip) + length > kExtractionBufferSize) {
    return ExtractResult::kRefused;
  }
  const ExtractionPlan plan =
      PlanRun(image, name, track, c, h, r, n, extraction_buffer, skip + length);
  // The file's bytes start skip bytes into the run that was read.
  return CarryOut(plan, name, extraction_buffer + skip, length, out);
}

bool ExtractCatalogue(D88Image* image, const ExtractionOutput& out) {
  bool whole = true;
  // Listing goes on from whatever was read, with the unread bytes zero.
  if (ReadCatalogue(image, catalogue_buffer).end != RunEnd::kComplete) {
    Report(out, nullptr, kUnreadableCatalogueMessage);
    whole = false;
  }
  for (int32_t i = 0; i < kCatalogueEntryCount; ++i) {
    CatalogueEntry entry;
    DecodeCatalogueEntry(CatalogueEntryBytes(catalogue_buffer, i), &entry);
    // The line is written before planning, so Report's flush puts any message after its own entry.
    WriteListingLine(out.listing, entry);
    const ExtractionPlan plan = PlanEntry(image, entry, extraction_buffer);
    const ExtractResult result =
        CarryOut(plan, entry.name, extraction_buffer, entry.length, out);
    if (result != ExtractResult::kNothing &&
        result != ExtractResult::kWritten) {
      whole = false;
    }
  }
  return whole;
}

}  // namespace d88
