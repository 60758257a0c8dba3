// SPDX-License-Identifier: MIT

#include "tool/extract/extraction.h"

#include <cstdio>
#include <cstring>

#include "port/check.h"
#include "port/output_file.h"
#include "port/text.h"
#include "tool/catalogue/check.h"
#include "tool/text/messages.h"

namespace d88 {

namespace {

// ExtractFile's own room: the run it reads, and the file it writes.
struct {
  // Room for skip + length bytes at most, the bound ExtractFile checks before reading; the file's
  // own bytes start skip bytes into it.
  uint8_t run[kExtractionBufferSize];
  // Cleared on each ExtractFile call, so a file from an earlier call never counts as an earlier
  // file of this one.
  RunFiles files;
} extract_file;

// Writes message id about entry (its name first, as %1) with more args.
// The listing so far goes out first, so that lines stay in order on a shared
// terminal.
void Report(const ExtractionOutput& out, MessageId id,
            std::initializer_list<MessageArg> args) {
  out.listing->Flush();
  out.messages->Say(id, args);
}

// Reports why the run of entry stopped early (partial) or read nothing.
void ReportRun(const ExtractionOutput& out, const CatalogueEntry& entry,
               const RunOutcome& run, bool partial) {
  if (partial) {
    Report(out, MessageId::kFilePartial,
           {MessageArg::Name(entry.name), MessageArg::Number(run.bytes_read),
            MessageArg::Number(entry.length),
            MessageArg::Message(StopReasonMessage(run))});
  } else {
    Report(out, MessageId::kFileUnreadable,
           {MessageArg::Name(entry.name),
            MessageArg::Message(StopReasonMessage(run))});
  }
}

// True when identity matches any of the request's image identities; with image_count 0, as in a
// default ExtractionRequest, nothing is an image.
bool IsImage(const ExtractionRequest& request,
             const port::FileIdentity& identity) {
  for (int32_t i = 0; i < request.image_count; ++i) {
    if (request.images[i] == identity) return true;
  }
  return false;
}

}  // namespace

// The checks go in order: an empty run plans nothing, whatever its name; a run that read no bytes
// is unreadable before its name is judged; and only a run with bytes has its name checked. A run
// that read 300 of 1024 bytes under a fit name plans kWrite, and partial() then holds whenever its
// end is not kComplete.
ExtractionPlan PlanRun(D88Image* image, const char* name, int32_t track,
                       int32_t c, int32_t h, int32_t r, int32_t n,
                       uint8_t* buffer, int32_t total) {
  const RunOutcome run = ReadRun(image, track, c, h, r, n, buffer, total);
  if (run.end == RunEnd::kEmpty) return {run, Action::kNone};
  if (run.bytes_read == 0) return {run, Action::kUnreadable};
  if (!IsSafeFileName(name)) return {run, Action::kRefuseName};
  return {run, Action::kWrite};
}

ExtractionPlan PlanEntry(D88Image* image, const CatalogueEntry& entry,
                         uint8_t* buffer) {
  // When the entry's disk cannot be selected, an entry of length 0 still plans nothing, while one
  // with a size is unreadable as kNoDisk with zero bytes read.
  if (!SelectEntryDisk(image, entry)) {
    if (entry.length == 0) return {{RunEnd::kEmpty, 0}, Action::kNone};
    return {{RunEnd::kNoDisk, 0}, Action::kUnreadable};
  }
  // The catalogue's track number packs cylinder and head: track 5 gives c 2 and h 1.
  return PlanRun(image, entry.name, entry.track, entry.track / 2,
                 entry.track % 2, entry.sector, kFileSizeCode, buffer,
                 entry.length);
}

// Searches newest first, so when two files share an identity, the later Add is the one found.
const RunFiles::File* RunFiles::Find(const port::FileIdentity& identity) const {
  for (int32_t i = count_ - 1; i >= 0; --i) {
    if (files_[i].identity == identity) return &files_[i];
  }
  return nullptr;
}

// Compares with port::SameHostName rather than byte for byte; kTest relies on this search, since
// it writes nothing and has no identities to compare.
const RunFiles::File* RunFiles::Find(const char* host_name) const {
  for (int32_t i = count_ - 1; i >= 0; --i) {
    if (port::SameHostName(files_[i].host_name, host_name)) return &files_[i];
  }
  return nullptr;
}

void RunFiles::Add(const CatalogueEntry& entry, int32_t index,
                   const char* host_name, const port::FileIdentity& identity) {
  // One file per entry: a run never has more.
  D88_CHECK(count_ < kCatalogueEntryCount);
  File& file = files_[count_++];
  file.entry = entry;
  file.index = index;
  // snprintf cuts a name longer than the field and still ends it with a terminator.
  std::snprintf(file.host_name, sizeof file.host_name, "%s", host_name);
  file.identity = identity;
}

void FindFileTarget(const CatalogueEntry& entry,
                    const ExtractionRequest& request, const RunFiles& files,
                    FileTarget* target) {
  // The plan has already found the name fit for this host.
  port::HostFileName(entry.name, target->host_name);
  port::FileIdentity there = {};
  target->exists = port::GetFileIdentity(target->host_name, &there).ok();
  // is_image needs exists: a name with no file there cannot be one of the images.
  target->is_image = target->exists && IsImage(request, there);
  // A test writes nothing, so only the names can tell.
  target->earlier = request.mode == Mode::kTest ? files.Find(target->host_name)
                    : target->exists            ? files.Find(there)
                                                : nullptr;
}

// Decides in layers: first the plan's action; then for kToOutput the bytes go straight to the
// listing stream; then the folder target is checked against the images and -k; then the file is
// written (kExtract only) and recorded in files; last, any collision or early stop is reported.
ExtractResult CarryOut(const ExtractionPlan& plan, const CatalogueEntry& entry,
                       int32_t index, const uint8_t* data,
                       const ExtractionRequest& request,
                       const ExtractionOutput& out, RunFiles* files,
                       port::Status* failure) {
  const MessageArg name = MessageArg::Name(entry.name);
  // Standard output takes every name: none reaches the folder.
  const Action action =
      request.mode == Mode::kToOutput && plan.action == Action::kRefuseName
          ? Action::kWrite
          : plan.action;
  switch (action) {
    case Action::kNone:
      return ExtractResult::kNothing;
    case Action::kUnreadable:
      ReportRun(out, entry, plan.run, false);
      return ExtractResult::kUnreadable;
    case Action::kRefuseName:
      Report(out, MessageId::kNameRefused,
             {name, MessageArg::Message(
                        NameProblemMessage(CheckFileName(entry.name)))});
      return ExtractResult::kRefusedName;
    case Action::kWrite:
      break;
  }
  // The result starts as written or partly written; a collision found later replaces it with
  // kCollided.
  ExtractResult result =
      plan.partial() ? ExtractResult::kWrittenPartly : ExtractResult::kWritten;
  if (request.mode == Mode::kToOutput) {
    // All entry.length bytes go out whatever the run read; nothing reaches the folder and files is
    // left untouched.
    out.listing->Bytes(data, static_cast<size_t>(entry.length));
    if (plan.partial()) ReportRun(out, entry, plan.run, true);
    return result;
  }
  FileTarget target;
  FindFileTarget(entry, request, *files, &target);
  const char* host_name = target.host_name;
  // Checked before -k is considered, so even without -k a file that is one of the images is never
  // written over.
  if (target.is_image) {
    Report(out, MessageId::kReplacesImage, {name, MessageArg::User(host_name)});
    return ExtractResult::kRefusedImage;
  }
  // The run's own file is replaced as without -k; another file of the name
  // only without it.
  const RunFiles::File* earlier = target.earlier;
  // With -k, if an earlier entry of this run wrote GAME and this entry also maps to GAME, earlier
  // is set and keep is false, so GAME is replaced. If GAME was there before the run, earlier is
  // null and keep is true, so it is kept.
  const bool keep = request.keep_old_files && earlier == nullptr;
  if (target.exists && keep) {
    Report(out, MessageId::kKeptOldFile, {name});
    return ExtractResult::kKept;
  }
  port::FileIdentity written = {};
  // In kTest nothing is written, so written stays {} and the later Add records the file for a
  // search by name.
  if (request.mode == Mode::kExtract) {
    const port::Status status = port::WriteWholeFile(
        host_name, data, entry.length,
        keep ? port::Placement::kKeep : port::Placement::kReplace, &written);
    if (!status.ok()) {
      if (keep && port::IsAlreadyExists(status)) {
        Report(out, MessageId::kKeptOldFile, {name});
        return ExtractResult::kKept;
      }
      // failure receives the status only for a real write failure, never for a kept file.
      if (failure != nullptr) *failure = status;
      Report(out, MessageId::kWriteFailed, {name, MessageArg::Reason(status)});
      return ExtractResult::kWriteFailed;
    }
  }
  // Recorded in kTest too, so a later entry reaching the same name is seen as the run's own file.
  files->Add(entry, index, host_name, written);
  // The same name again is a plain replacement; only a different catalogue name reaching the same
  // host file is a collision. It overrides kWrittenPartly as the result, while the early stop is
  // still reported below.
  if (earlier != nullptr && !entry.HasNameOf(earlier->entry)) {
    Report(out, MessageId::kNameCollision,
           {name, MessageArg::Number(earlier->index),
            MessageArg::Name(earlier->entry.name)});
    result = ExtractResult::kCollided;
  }
  if (plan.partial()) ReportRun(out, entry, plan.run, true);
  return result;
}

ExtractResult ExtractFile(D88Image* image, const ExtractionOutput& out,
                          const char* name, int32_t track, int32_t c, int32_t h,
                          int32_t r, int32_t n, int32_t skip, int32_t length) {
  // The sum is taken in 64 bits so it cannot overflow int32 before the comparison: skip 2147483647
  // with length 1 would otherwise wrap to a negative total.
  if (skip < 0 || length < 0 ||
      static_cast<int64_t>(skip) + length > kExtractionBufferSize) {
    return ExtractResult::kRefused;
  }
  // Reads skip + length bytes from the start of the run, so the skipped prefix is read and then
  // left out of the file.
  const ExtractionPlan plan =
      PlanRun(image, name, track, c, h, r, n, extract_file.run, skip + length);
  // Only name and length are set; every other field of the entry stays zero.
  CatalogueEntry entry = {};
  std::snprintf(entry.name, sizeof entry.name, "%s", name);
  entry.length = length;
  extract_file.files.Clear();
  // Index -1 marks a file that is no catalogue entry; the default request means kExtract, no -k
  // and no images to protect.
  return CarryOut(plan, entry, -1, extract_file.run + skip, ExtractionRequest(),
                  out, &extract_file.files);
}

bool Extractor::ExtractCatalogue(D88Image* image,
                                 const ExtractionRequest& request,
                                 const ExtractionOutput& out) {
  // Clearing first keeps files from an earlier call from counting as this run's earlier files.
  files_.Clear();
  bool whole = true;
  const RunOutcome catalogue = ReadCatalogue(image, catalogue_);
  // An incomplete catalogue is reported, but the loop below still walks whatever catalogue_ holds,
  // so the entries that can be read are still extracted.
  if (catalogue.end != RunEnd::kComplete) {
    Report(out, MessageId::kCatalogueUnreadable,
           {MessageArg::Number(catalogue.bytes_read),
            MessageArg::Message(StopReasonMessage(catalogue))});
    whole = false;
  }
  if (request.paths != nullptr) {
    checker_.Check(image, catalogue_, catalogue, &check_);
    // Flushing between the check and what it says keeps the listing ahead of the checker's
    // messages.
    out.listing->Flush();
    checker_.Say(image, check_, request.paths, *out.messages);
  }
  // kToOutput never lists, since the listing stream carries the files' bytes.
  const bool list = request.list && request.mode != Mode::kToOutput;
  for (int32_t i = 0; i < kCatalogueEntryCount; ++i) {
    CatalogueEntry entry;
    DecodeCatalogueEntry(CatalogueEntryBytes(catalogue_, i), &entry);
    // An entry the selection passes over is neither listed nor read.
    if (request.selection != nullptr && request.selection->IsActive() &&
        !request.selection->Selects(entry.name)) {
      continue;
    }
    if (list) WriteListingLine(out.listing, entry);
    // run_ is reused for every entry; CarryOut has finished with it before the next entry
    // overwrites it.
    const ExtractionPlan plan = PlanEntry(image, entry, run_);
    const ExtractResult result =
        CarryOut(plan, entry, i, run_, request, out, &files_);
    // Any result other than nothing or fully written, kWrittenPartly and kCollided included, makes
    // the run not whole.
    if (result != ExtractResult::kNothing &&
        result != ExtractResult::kWritten) {
      whole = false;
    }
  }
  // Unmatched patterns are said only after every entry, and any one of them makes the run not
  // whole.
  if (request.selection != nullptr) {
    out.listing->Flush();
    if (SayUnmatchedPatterns(*request.selection, catalogue_, out.messages) >
        0) {
      whole = false;
    }
  }
  return whole;
}

}  // namespace d88
