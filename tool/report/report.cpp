// SPDX-License-Identifier: MIT

#include "tool/report/report.h"

#include <cstdio>

namespace d88 {

namespace {

// DiskReport keeps present track numbers in uint8_t, so every track number must fit in 0 to 255.
static_assert(kTrackCount <= 256, "track numbers are kept in bytes");

// Fills disk, zero before, from the disk selected on image.
void ReportSelectedDisk(D88Image* image, DiskReport* disk) {
  // Only this marks a disk readable. A disk that SelectDisk refuses keeps the zeros of
  // DiskReport() and stays unreadable.
  disk->readable = true;
  disk->file = image->GetDiskFile();
  disk->offset = image->GetDiskOffset();
  disk->size = image->GetDiskSize();
  // The size is checked against the header size first, so a size that is also past the end is
  // still reported as below a header.
  disk->size_problem = disk->size < kDiskHeaderSize ? SizeProblem::kBelowHeader
                       : !image->DoesSelectedDiskFit() ? SizeProblem::kPastEnd
                                                       : SizeProblem::kNone;
  disk->media_type = image->GetMediaType();
  disk->write_protected = image->IsWriteProtected();
  // snprintf cuts the name to the buffer and always terminates it.
  std::snprintf(disk->name, sizeof disk->name, "%s", image->GetDiskName());
  // The loop counts on track_count starting at zero, as Build leaves it. Walking every track
  // number in turn keeps the list ascending.
  for (int32_t t = 0; t < kTrackCount; ++t) {
    if (image->IsTrackPresent(t)) {
      disk->tracks[disk->track_count++] = static_cast<uint8_t>(t);
    }
  }
}

// Searches by catalogue index, not by position in entries; returns null when that index is not in
// use.
EntryReport* FindEntry(ImageReport* report, int32_t index) {
  for (int32_t i = 0; i < report->entry_count; ++i) {
    if (report->entries[i].index == index) return &report->entries[i];
  }
  return nullptr;
}

}  // namespace

// Finds, as a test run of d88extract in the current folder would, the files
// that entries write over one another or over an image being read.
void ReportBuilder::ReportFileTargets(ImageReport* report) {
  // Cleared so that each Build compares only this run's entries. Entries are taken in catalogue
  // order, so each is checked only against earlier ones already added.
  files_.Clear();
  ExtractionRequest request;
  request.mode = Mode::kTest;
  request.images = report->request.images;
  request.image_count = report->request.image_count;
  for (int32_t i = 0; i < report->entry_count; ++i) {
    EntryReport* in_use = &report->entries[i];
    if (in_use->plan.action != Action::kWrite) continue;
    FileTarget target;
    FindFileTarget(in_use->entry, request, files_, &target);
    // A file that would replace an image is flagged and not added to files_, so later entries are
    // never found to replace it.
    if (target.is_image) {
      in_use->replaces_image = true;
      continue;
    }
    // The links go both ways: the earlier entry gets replaced_by and this one gets replaces.
    // collision means the two names differ yet give one host file.
    if (target.earlier != nullptr) {
      EntryReport* earlier = FindEntry(report, target.earlier->index);
      if (earlier != nullptr) earlier->replaced_by = in_use->index;
      in_use->replaces = target.earlier->index;
      in_use->collision = !in_use->entry.HasNameOf(target.earlier->entry);
    }
    files_.Add(in_use->entry, in_use->index, target.host_name, {});
  }
}

// Reads the catalogue and plans every entry in use.
void ReportBuilder::ReportCatalogue(D88Image* image, ImageReport* report) {
  report->has_catalogue = true;
  // The catalogue bytes stay in catalogue_ for the check, the entries and the free-space walk
  // below. Track 1 of Disk A is described only when the read falls short.
  report->catalogue = ReadCatalogue(image, catalogue_);
  if (report->catalogue.end != RunEnd::kComplete) {
    ReportCatalogueTrack(image, &report->catalogue_track);
  }
  checker_.Check(image, catalogue_, report->catalogue, &report->check);
  for (int32_t i = 0; i < kCatalogueEntryCount; ++i) {
    const uint8_t* bytes = CatalogueEntryBytes(catalogue_, i);
    if (!IsEntryInUse(bytes)) continue;
    // Assigned from EntryReport() so that replaced_by, replaces, collision and replaces_image
    // start from their defaults even when the report is reused.
    EntryReport* entry = &report->entries[report->entry_count++];
    *entry = EntryReport();
    entry->index = i;
    DecodeCatalogueEntry(bytes, &entry->entry);
    // entry_run_ is scratch that PlanEntry reads each entry's sectors into; it is reused for every
    // entry.
    entry->plan = PlanEntry(image, entry->entry, entry_run_);
  }
  ReportFileTargets(report);
  // An incomplete catalogue leaves free_sectors and longest_free_run at the -1 that Build set.
  if (report->catalogue.end != RunEnd::kComplete) return;
  // Only Disk A and Disk B: the disks that d88put puts files on, and so
  // never more than two disks of walks however many disks an image holds.
  CollectCoveredSectors(image, catalogue_, &covered_);
  // Only the first two flags are set and the rest start false; disks[0] and disks[1] are filled
  // because this runs only with two disks or more.
  bool disks[kMaxDisks] = {report->disks[0].readable,
                           report->disks[1].readable};
  space_.Find(image, disks, covered_);
  for (int32_t i = 0; i < 2; ++i) {
    DiskReport* disk = &report->disks[i];
    if (!disk->readable) continue;
    const SpaceSummary summary = space_.Summarize(i);
    disk->free_sectors = summary.free_sectors;
    disk->longest_free_run = summary.longest_run;
  }
}

void ReportBuilder::Build(D88Image* image, const ReportRequest& request,
                          ImageReport* report) {
  report->request = request;
  report->file_count = 0;
  // At most kMaxDisks files are judged. A file whose start cannot be read keeps kNone and a first
  // size of 0.
  for (int32_t i = 0; i < request.path_count && i < kMaxDisks; ++i) {
    FileStart start;
    FileReport* file = &report->files[report->file_count++];
    *file = {NotAnImage::kNone, 0};
    if (!image->GetFileStart(i, &start)) continue;
    file->kind = CheckImageFile(start);
    file->first_size = start.first_size;
  }
  report->disk_count = image->GetDiskCount();
  for (int32_t i = 0; i < report->disk_count; ++i) {
    DiskReport* disk = &report->disks[i];
    *disk = DiskReport();
    disk->index = i;
    disk->free_sectors = -1;
    disk->longest_free_run = -1;
    if (image->SelectDisk(i)) ReportSelectedDisk(image, disk);
  }
  // These are reset before the catalogue may be read, so a report with fewer than two disks
  // carries no stale catalogue or entries.
  report->has_catalogue = false;
  report->catalogue = {RunEnd::kEmpty, 0};
  report->entry_count = 0;
  if (report->disk_count >= 2) ReportCatalogue(image, report);
}

const char* VerdictWord(const EntryReport& in_use) {
  const ExtractionPlan& plan = in_use.plan;
  switch (plan.action) {
    case Action::kNone:
    case Action::kUnreadable:
      return "nothing";
    case Action::kRefuseName:
      return "refused name";
    case Action::kWrite:
      break;
  }
  // For a written entry, "refused image" takes precedence over "replaced", and "replaced" over
  // "partial".
  if (in_use.replaces_image) return "refused image";
  if (in_use.replaced_by >= 0) return "replaced";
  return plan.partial() ? "partial" : "ok";
}

namespace {

// Why the verdict is what it is; kCount for "ok" and "replaced".
MessageId VerdictReasonMessage(const EntryReport& in_use) {
  const ExtractionPlan& plan = in_use.plan;
  switch (plan.action) {
    case Action::kNone:
    case Action::kUnreadable:
      return StopReasonMessage(plan.run);
    case Action::kRefuseName:
      return NameProblemMessage(CheckFileName(in_use.entry.name));
    case Action::kWrite:
      break;
  }
  if (in_use.replaces_image) return MessageId::kVerdictReplacesImage;
  // The same precedence as VerdictWord. A replaced entry has no reason even if it was only partly
  // read, and kCount marks that there is none.
  if (in_use.replaced_by >= 0 || !plan.partial()) return MessageId::kCount;
  return StopReasonMessage(plan.run);
}

}  // namespace

const char* VerdictReason(const EntryReport& in_use) {
  const MessageId reason = VerdictReasonMessage(in_use);
  return reason == MessageId::kCount ? nullptr
                                     : MessageForm(reason, Language::kEnglish);
}

void WriteVerdict(const EntryReport& in_use, const Messages& words) {
  const ExtractionPlan& plan = in_use.plan;
  const MessageId reason = VerdictReasonMessage(in_use);
  const MessageArg why = MessageArg::Message(reason);
  const MessageId word =
      plan.action == Action::kRefuseName ? MessageId::kReportRefusedName
      : plan.action != Action::kWrite    ? MessageId::kReportNothing
      : plan.partial()                   ? MessageId::kReportPartial
                                         : MessageId::kReportOk;
  // The branches follow that precedence. A replaced entry shows only the later entry's index; a
  // partial one shows bytes read out of the entry's length with the reason.
  if (in_use.replaces_image) {
    words.Write(MessageId::kReportRefused, {why});
  } else if (in_use.replaced_by >= 0) {
    words.Write(MessageId::kReportReplacedBy,
                {MessageArg::Number(in_use.replaced_by)});
  } else if (plan.partial()) {
    words.Write(
        MessageId::kReportPartBytes,
        {MessageArg::Message(word), MessageArg::Number(plan.run.bytes_read),
         MessageArg::Number(in_use.entry.length), why});
  } else if (reason != MessageId::kCount) {
    words.Write(MessageId::kReportWhy, {MessageArg::Message(word), why});
  } else {
    words.Write(word);
  }
  // The collision note is added after whichever verdict was written.
  if (in_use.collision) {
    words.Write(MessageId::kReportCollision,
                {MessageArg::Number(in_use.replaces)});
  }
}

MessageId SizeProblemMessage(SizeProblem problem) {
  switch (problem) {
    case SizeProblem::kNone:
      break;
    case SizeProblem::kBelowHeader:
      return MessageId::kReportBelowHeader;
    case SizeProblem::kPastEnd:
      return MessageId::kReportPastEnd;
  }
  // kNone, and any value outside the enum, falls through the switch to kCount.
  return MessageId::kCount;
}

const char* SizeProblemText(SizeProblem problem) {
  const MessageId text = SizeProblemMessage(problem);
  return text == MessageId::kCount ? "" : MessageForm(text, Language::kEnglish);
}

const char* MediaTypeName(int32_t media_type) {
  // The first media kind with a matching type wins; "unknown" when none matches.
  for (const MediaKind& media : kMediaKinds) {
    if (media.type == media_type) return media.name;
  }
  return "unknown";
}

bool WriteNonImage(const FileReport& file, const Messages& words) {
  char field[32];
  // The size field is described before the switch, even for kNone and the compressed kinds, which
  // do not use it.
  DescribeSizeField(file.first_size, field, sizeof field);
  switch (file.kind) {
    case NotAnImage::kNone:
      return false;
    case NotAnImage::kSizeBelowHeader:
      words.Write(
          MessageId::kReportSizeBelowHeader,
          {MessageArg::Text(field), MessageArg::Number(kDiskHeaderSize)});
      return true;
    case NotAnImage::kSizePastEnd:
      words.Write(MessageId::kReportSizePastEnd, {MessageArg::Text(field)});
      return true;
    default:
      words.Write(MessageId::kReportCompressed,
                  {MessageArg::Text(CompressedDataName(file.kind))});
      return true;
  }
}

}  // namespace d88
