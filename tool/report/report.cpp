// SPDX-License-Identifier: MIT

#include "tool/report/report.h"

#include <cstdio>

#include "port/check.h"
#include "port/windows_name.h"
#include "tool/edit/space.h"
#include "tool/text/json_writer.h"

namespace d88 {

namespace {

static_assert(kTrackCount <= 256, "track numbers are kept in bytes");

// Scratch room for building a report: the catalogue, and the run of the
// entry being planned.
uint8_t catalogue_buffer[kCatalogueSize];
uint8_t entry_buffer[kMaxEntrySectors * kFileSectorSize];
PlaceSet covered;
FreeSpace space;

// Fills disk, zero before, from the disk selected on image.
void ReportSelectedDisk(D88Image* image, DiskReport* disk) {
  disk->readable = true;
  disk->file = image->GetDiskFile();
  disk->offset = image->GetDiskOffset();
  disk->size = image->GetDiskSize();
  disk->size_problem = disk->size < kDiskHeaderSize ? SizeProblem::kBelowHeader
                       : !image->DoesSelectedDiskFit() ? SizeProblem::kPastEnd
                                                       : SizeProblem::kNone;
  disk->media_type = image->GetMediaType();
  disk->write_protected = image->IsWriteProtected();
  std::snprintf(disk->name, sizeof disk->name, "%s", image->GetDiskName());
  for (int32_t t = 0; t < kTrackCount; ++t) {
    if (image->IsTrackPresent(t)) {
      disk->tracks[disk->track_count++] = static_cast<uint8_t>(t);
    }
  }
}

// Fills track with the records of track t of disk.
void ReportTrack(D88Image* image, const DiskReport& disk, int32_t t,
                 TrackReport* track) {
  *track = {};
  track->disk_readable = disk.readable;
  TrackRecords records(image, disk);
  while (records.Next()) {
    if (records.track() != t) continue;
    track->present = true;
    track->count = records.count();
    track->more = records.more();
    for (int32_t i = 0; i < track->count; ++i) {
      track->records[i] = records.record(i);
    }
    break;
  }
}

EntryReport* FindEntry(ImageReport* report, int32_t index) {
  for (int32_t i = 0; i < report->entry_count; ++i) {
    if (report->entries[i].index == index) return &report->entries[i];
  }
  return nullptr;
}

// Finds, as a test run of d88extract in the current folder would, the files
// that entries write over one another or over an image being read.
void ReportFileTargets(ImageReport* report) {
  static RunFiles files;
  files.Clear();
  ExtractionRequest request;
  request.mode = Mode::kTest;
  request.images = report->request.images;
  request.image_count = report->request.image_count;
  for (int32_t i = 0; i < report->entry_count; ++i) {
    EntryReport* in_use = &report->entries[i];
    if (in_use->plan.action != Action::kWrite) continue;
    FileTarget target;
    FindFileTarget(in_use->entry, request, files, &target);
    if (target.is_image) {
      in_use->replaces_image = true;
      continue;
    }
    if (target.earlier != nullptr) {
      EntryReport* earlier = FindEntry(report, target.earlier->index);
      if (earlier != nullptr) earlier->replaced_by = in_use->index;
      in_use->replaces = target.earlier->index;
      in_use->collision = !in_use->entry.HasNameOf(target.earlier->entry);
    }
    files.Add(in_use->entry, in_use->index, target.host_name, {});
  }
}

// Reads the catalogue and plans every entry in use.
void ReportCatalogue(D88Image* image, ImageReport* report) {
  report->has_catalogue = true;
  report->catalogue = ReadCatalogue(image, catalogue_buffer);
  if (report->catalogue.end != RunEnd::kComplete) {
    ReportTrack(image, report->disks[0], kCatalogueTrack,
                &report->catalogue_track);
  }
  CheckCatalogue(image, catalogue_buffer, report->catalogue, &report->check);
  for (int32_t i = 0; i < kCatalogueEntryCount; ++i) {
    const uint8_t* bytes = CatalogueEntryBytes(catalogue_buffer, i);
    if (!IsEntryInUse(bytes)) continue;
    EntryReport* entry = &report->entries[report->entry_count++];
    *entry = EntryReport();
    entry->index = i;
    DecodeCatalogueEntry(bytes, &entry->entry);
    entry->plan = PlanEntry(image, entry->entry, entry_buffer);
  }
  ReportFileTargets(report);
  if (report->catalogue.end != RunEnd::kComplete) return;
  // Only Disk A and Disk B: the disks that d88put puts files on, and so
  // never more than two disks of walks however many disks an image holds.
  CollectCoveredSectors(image, catalogue_buffer, &covered);
  bool disks[kMaxDisks] = {report->disks[0].readable,
                           report->disks[1].readable};
  space.Find(image, disks, covered);
  for (int32_t i = 0; i < 2; ++i) {
    DiskReport* disk = &report->disks[i];
    if (!disk->readable) continue;
    const SpaceSummary summary = space.Summarize(i);
    disk->free_sectors = summary.free_sectors;
    disk->longest_free_run = summary.longest_run;
  }
}

void WriteFreeSpace(const ImageReport& report, TextOut* out) {
  if (report.disk_count < 2 || report.disks[0].free_sectors < 0) return;
  out->Ascii(
      "\nfree sectors (1024 bytes, all of one value, in no file's run)\n"
      "disk  free  longest run\n");
  for (int32_t i = 0; i < 2; ++i) {
    const DiskReport& disk = report.disks[i];
    if (disk.free_sectors < 0) continue;
    out->Format("%4d  %4d  %11d\n", i, disk.free_sectors,
                disk.longest_free_run);
  }
}

// The verdict without its numbers and reason.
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
  if (in_use.replaces_image) return "refused image";
  if (in_use.replaced_by >= 0) return "replaced";
  return plan.partial() ? "partial" : "ok";
}

// Why the verdict is what it is; null for "ok" and "replaced".
const char* VerdictReason(const EntryReport& in_use) {
  const ExtractionPlan& plan = in_use.plan;
  switch (plan.action) {
    case Action::kNone:
    case Action::kUnreadable:
      return StopReason(plan.run);
    case Action::kRefuseName:
      return NameProblemText(CheckFileName(in_use.entry.name));
    case Action::kWrite:
      break;
  }
  if (in_use.replaces_image) {
    return MessageForm(MessageId::kVerdictReplacesImage, Language::kEnglish);
  }
  if (in_use.replaced_by >= 0) return nullptr;
  return plan.partial() ? StopReason(plan.run) : nullptr;
}

// The size field as JSON gives it: the four bytes as an unsigned number.
int64_t UnsignedSize(int32_t size) {
  return size >= 0 ? size : static_cast<int64_t>(static_cast<uint32_t>(size));
}

const char* SizeProblemText(SizeProblem problem) {
  switch (problem) {
    case SizeProblem::kNone:
      break;
    case SizeProblem::kBelowHeader:
      return "smaller than a disk header";
    case SizeProblem::kPastEnd:
      return "past the end of the file";
  }
  return "";
}

// The kind of data a file that is no image looks like, for JSON.
const char* NonImageKind(NotAnImage kind) {
  switch (kind) {
    case NotAnImage::kSizeBelowHeader:
      return "size field below a header";
    case NotAnImage::kSizePastEnd:
      return "size field past the end";
    default:
      return CompressedDataName(kind);
  }
}

// Writes each run of records that share C, H, N and data length as
// "  C00 H01 R01-05 N3 1024 bytes": its sector numbers in walk order, those
// that count up by one as a range, others apart ("R01,0e,0b" for a track
// whose sectors are interleaved).
void WriteRecordRanges(const TrackRecord* records, int32_t count,
                       TextOut* out) {
  static char text[kRecordRangesRoom];
  DescribeRecordRanges(records, count,
                       MessageForm(MessageId::kBytesUnit, Language::kEnglish),
                       text, sizeof text);
  out->Ascii(text);
}

// A run of disks that repeat one header (a size field of 0 makes the scan
// read the same header again, up to the last disk) starts here.
bool RepeatsPreviousDisk(const ImageReport& report, int32_t index) {
  if (index == 0) return false;
  const DiskReport& disk = report.disks[index];
  const DiskReport& previous = report.disks[index - 1];
  return disk.readable && previous.readable && disk.file == previous.file &&
         disk.offset == previous.offset;
}

// --- Text -------------------------------------------------------------------

void WriteFiles(const ImageReport& report, TextOut* out) {
  const ReportRequest& request = report.request;
  if (request.path_count > 1) {
    out->Ascii("file  path\n");
    for (int32_t i = 0; i < request.path_count; ++i) {
      out->Format("%4d  ", i);
      out->User(request.paths[i]);
      out->Ascii("\n");
    }
  }
  for (int32_t i = 0; i < report.file_count; ++i) {
    char looks[160];
    DescribeNonImage(report.files[i], looks, sizeof looks);
    if (looks[0] == '\0') continue;
    out->User(request.paths[i]);
    out->Format(": %s\n", looks);
  }
}

// The size column: the bytes a size field says, and why they cannot be
// right where they cannot.
void WriteDiskSize(const DiskReport& disk, TextOut* out) {
  char size[32];
  DescribeSizeField(disk.size, size, sizeof size);
  if (disk.size_problem == SizeProblem::kNone) {
    out->Format("%-10s  ", size);
  } else {
    out->Format("%s (%s)  ", size, SizeProblemText(disk.size_problem));
  }
}

void WriteDisks(const ImageReport& report, TextOut* out) {
  const ReportRequest& request = report.request;
  const int32_t count = report.disk_count;
  const bool several_files = request.path_count > 1;
  out->Format("%d disk%s", count, count == 1 ? "" : "s");
  if (several_files) out->Format(" in %d files", request.path_count);
  out->Ascii(count == 0 ? "\n" : " (offsets and sizes in decimal bytes)\n");
  WriteFiles(report, out);
  if (count == 0) return;
  out->Ascii(
      several_files
          ? "disk  file  offset      size        media      tracks  wp   name\n"
          : "disk  offset      size        media      tracks  wp   name\n");
  for (int32_t i = 0; i < count; ++i) {
    const DiskReport& disk = report.disks[i];
    if (!disk.readable) {
      out->Format("%4d  (header cannot be read)\n", i);
      continue;
    }
    if (RepeatsPreviousDisk(report, i)) {
      out->Format("%4d  to disk %d: disk %d again (its size field is 0)\n", i,
                  count - 1, i - 1);
      break;
    }
    out->Format("%4d  ", i);
    if (several_files) out->Format("%4d  ", disk.file);
    out->Format("%-10d  ", disk.offset);
    WriteDiskSize(disk, out);
    out->Format("0x%02x %-5s  %6d  %-3s  ", disk.media_type,
                MediaTypeName(disk.media_type), disk.track_count,
                disk.write_protected ? "yes" : "no");
    out->Cp932(disk.name, TextOut::Controls::kShownEverywhere);
    out->Ascii("\n");
  }
}

// What track 1 of Disk A holds, and what the catalogue needs there.
void WriteCatalogueTrack(const TrackReport& track, TextOut* out) {
  out->Format(
      "  it needs sectors R01 and R02 of track %02x (C00 H01) with size code "
      "N%x, %d bytes each\n",
      kCatalogueTrack, kFileSizeCode, kFileSectorSize);
  if (!track.disk_readable) {
    out->Ascii("  Disk A cannot be read\n");
  } else if (!track.present) {
    out->Format("  track %02x is absent\n", kCatalogueTrack);
  } else if (track.count == 0) {
    out->Format("  track %02x holds no record that can be read\n",
                kCatalogueTrack);
  } else {
    out->Format("  track %02x holds %s%d record%s:", kCatalogueTrack,
                track.more ? "more than " : "", track.count,
                track.count == 1 && !track.more ? "" : "s");
    WriteRecordRanges(track.records, track.count, out);
    out->Ascii("\n");
  }
}

void WriteCatalogue(const ImageReport& report, TextOut* out) {
  if (!report.has_catalogue) {
    out->Ascii("\nno catalogue: extraction needs Disk A and Disk B\n");
    return;
  }
  out->Ascii(
      "\ncatalogue of Disk A (disk, trk, sec and size in hex, size in bytes; "
      "other numbers decimal)\n");
  if (report.check.ms_dos) {
    out->Ascii(
        "  Disk A is an MS-DOS (FAT) disk: its first sector holds a BIOS "
        "parameter block\n");
  }
  const RunOutcome& read = report.catalogue;
  if (read.end != RunEnd::kComplete) {
    if (read.bytes_read == 0) {
      out->Format("  not read (%s)\n", StopReason(read));
    } else {
      out->Format("  %d of %d bytes read (%s)\n", read.bytes_read,
                  kCatalogueSize, StopReason(read));
    }
    WriteCatalogueTrack(report.catalogue_track, out);
  }
  out->Ascii("entry  name       disk  trk  sec  size   verdict\n");
  for (int32_t i = 0; i < report.entry_count; ++i) {
    const EntryReport& in_use = report.entries[i];
    const CatalogueEntry& entry = in_use.entry;
    char verdict[160];
    DescribeVerdict(in_use, verdict, sizeof verdict);
    out->Format("%5d  ", in_use.index);
    out->PaddedName(entry.name, kCatalogueNameSize,
                    TextOut::Controls::kShownEverywhere);
    out->Format(
        "  %02x    %02x   %02x   %-5x  %s\n", static_cast<unsigned>(entry.disk),
        static_cast<unsigned>(entry.track), static_cast<unsigned>(entry.sector),
        static_cast<unsigned>(entry.length), verdict);
  }
  out->Format("%d of %d entries in use, %d unused\n", report.entry_count,
              kCatalogueEntryCount, kCatalogueEntryCount - report.entry_count);
}

void WriteTracks(const ImageReport& report, D88Image* image, TextOut* out) {
  TrackRecord listed[kMaxListedRecords];
  for (int32_t i = 0; i < report.disk_count; ++i) {
    out->Format(
        "\ntracks of disk %d (track and C H R N in hex, data lengths in "
        "decimal bytes)\n",
        i);
    TrackRecords records(image, report.disks[i]);
    while (records.Next()) {
      out->Format("%5.2x:", static_cast<unsigned>(records.track()));
      for (int32_t k = 0; k < records.count(); ++k) {
        listed[k] = records.record(k);
      }
      WriteRecordRanges(listed, records.count(), out);
      if (records.count() == 0) out->Ascii("  (no record can be read)");
      if (records.more()) out->Ascii("  (listing stops here)");
      out->Ascii("\n");
    }
  }
}

// --- JSON -------------------------------------------------------------------

void WriteJsonIds(const TrackRecord* records, int32_t count, JsonWriter* json) {
  json->Key("ids");
  json->BeginArray();
  for (int32_t k = 0; k < count; ++k) {
    const TrackRecord& record = records[k];
    json->BeginObject();
    json->Key("c");
    json->Int(record.c);
    json->Key("h");
    json->Int(record.h);
    json->Key("r");
    json->Int(record.r);
    json->Key("n");
    json->Int(record.n);
    json->Key("length");
    json->Int(record.length);
    json->EndObject();
  }
  json->EndArray();
}

void WriteJsonRecords(D88Image* image, const DiskReport& disk,
                      JsonWriter* json) {
  TrackRecord listed[kMaxListedRecords];
  json->Key("records");
  json->BeginArray();
  TrackRecords records(image, disk);
  while (records.Next()) {
    json->BeginObject();
    json->Key("track");
    json->Int(records.track());
    for (int32_t k = 0; k < records.count(); ++k) listed[k] = records.record(k);
    WriteJsonIds(listed, records.count(), json);
    json->Key("more");
    json->Bool(records.more());
    json->EndObject();
  }
  json->EndArray();
}

void WriteJsonNotImages(const ImageReport& report, JsonWriter* json) {
  json->Key("not_images");
  json->BeginArray();
  for (int32_t i = 0; i < report.file_count; ++i) {
    const FileReport& file = report.files[i];
    if (file.kind == NotAnImage::kNone) continue;
    char looks[160];
    DescribeNonImage(file, looks, sizeof looks);
    json->BeginObject();
    json->Key("file");
    json->Int(i);
    json->Key("kind");
    json->String(NonImageKind(file.kind));
    json->Key("description");
    json->String(looks);
    json->EndObject();
  }
  json->EndArray();
}

void WriteJsonDisk(const ImageReport& report, const DiskReport& disk,
                   D88Image* image, JsonWriter* json) {
  const ReportRequest& request = report.request;
  json->BeginObject();
  json->Key("index");
  json->Int(disk.index);
  json->Key("readable");
  json->Bool(disk.readable);
  if (disk.readable) {
    json->Key("file");
    json->Int(disk.file);
    json->Key("path");
    json->String(disk.file < request.path_count ? request.paths[disk.file]
                                                : "");
    json->Key("offset");
    json->Int(disk.offset);
    json->Key("size");
    json->Int(UnsignedSize(disk.size));
    json->Key("size_problem");
    if (disk.size_problem == SizeProblem::kNone) {
      json->Null();
    } else {
      json->String(SizeProblemText(disk.size_problem));
    }
    json->Key("media_type");
    json->Int(disk.media_type);
    json->Key("media");
    json->String(MediaTypeName(disk.media_type));
    json->Key("write_protected");
    json->Bool(disk.write_protected);
    json->Key("name");
    json->Cp932String(disk.name);
    json->Key("name_hex");
    json->HexString(disk.name);
    json->Key("tracks");
    json->BeginArray();
    for (int32_t t = 0; t < disk.track_count; ++t) json->Int(disk.tracks[t]);
    json->EndArray();

    if (request.tracks) WriteJsonRecords(image, disk, json);
    json->Key("free_sectors");
    if (disk.free_sectors >= 0) {
      json->Int(disk.free_sectors);
    } else {
      json->Null();
    }
    json->Key("longest_free_run");
    if (disk.longest_free_run >= 0) {
      json->Int(disk.longest_free_run);
    } else {
      json->Null();
    }
  }
  json->EndObject();
}

// What the catalogue needs, and what track 1 of Disk A holds instead.
void WriteJsonCatalogueTrack(const TrackReport& track, JsonWriter* json) {
  json->Key("needs");
  json->BeginObject();
  json->Key("track");
  json->Int(kCatalogueTrack);
  json->Key("c");
  json->Int(kCatalogueTrack / 2);
  json->Key("h");
  json->Int(kCatalogueTrack % 2);
  json->Key("sectors");
  json->BeginArray();
  json->Int(kFirstFileSector);
  json->Int(kFirstFileSector + 1);
  json->EndArray();
  json->Key("n");
  json->Int(kFileSizeCode);
  json->Key("length");
  json->Int(kFileSectorSize);
  json->EndObject();
  json->Key("track");
  json->BeginObject();
  json->Key("disk_readable");
  json->Bool(track.disk_readable);
  json->Key("present");
  json->Bool(track.present);
  WriteJsonIds(track.records, track.count, json);
  json->Key("more");
  json->Bool(track.more);
  json->EndObject();
}

void WriteJsonCatalogue(const ImageReport& report, JsonWriter* json) {
  json->Key("catalogue");
  if (!report.has_catalogue) {
    json->Null();
    return;
  }
  const RunOutcome& read = report.catalogue;
  const bool complete = read.end == RunEnd::kComplete;
  json->BeginObject();
  json->Key("complete");
  json->Bool(complete);
  json->Key("bytes_read");
  json->Int(read.bytes_read);
  json->Key("reason");
  if (complete) {
    json->Null();
  } else {
    json->String(StopReason(read));
    WriteJsonCatalogueTrack(report.catalogue_track, json);
  }
  json->Key("ms_dos_disk");
  json->Bool(report.check.ms_dos);
  json->EndObject();
}

void WriteJsonIndex(int32_t index, JsonWriter* json) {
  if (index >= 0) {
    json->Int(index);
  } else {
    json->Null();
  }
}

// Whether the disks seem to be in the right order, and why: the judgement
// that d88extract and d88put act on.
void WriteJsonDiskOrder(const ImageReport& report, JsonWriter* json) {
  json->Key("disk_order");
  if (!report.has_catalogue) {
    json->Null();
    return;
  }
  const CatalogueCheck& check = report.check;
  int32_t disk = 0;
  int32_t file = 0;
  const char* verdict = "right";
  char reason[128];
  if (InWrongOrder(check)) {
    disk = check.other_disk;
    file = check.other_file;
    verdict = "wrong";
    std::snprintf(reason, sizeof reason,
                  "track 1 of Disk A holds no catalogue that can be right, "
                  "track 1 of disk %d does",
                  disk);
  } else if (check.look == CatalogueLook::kNeither) {
    disk = -1;
    file = -1;
    verdict = "unknown";
    std::snprintf(reason, sizeof reason,
                  "no disk's track 1 holds a catalogue that can be right");
  } else {
    std::snprintf(reason, sizeof reason, "track 1 of Disk A holds %s",
                  check.look == CatalogueLook::kEmpty
                      ? "an empty catalogue"
                      : "a catalogue that can be right");
  }
  json->BeginObject();
  json->Key("verdict");
  json->String(verdict);
  json->Key("reason");
  json->String(reason);
  json->Key("catalogue_disk");
  WriteJsonIndex(disk, json);
  json->Key("catalogue_file");
  WriteJsonIndex(file, json);
  json->EndObject();
}

void WriteJsonEntry(const EntryReport& in_use, JsonWriter* json) {
  const CatalogueEntry& entry = in_use.entry;
  json->BeginObject();
  json->Key("index");
  json->Int(in_use.index);
  json->Key("name");
  json->Cp932String(entry.name);
  json->Key("name_hex");
  json->HexString(entry.name);
  json->Key("disk");
  json->Int(entry.disk);
  json->Key("track");
  json->Int(entry.track);
  json->Key("sector");
  json->Int(entry.sector);
  json->Key("size");
  json->Int(entry.length);
  json->Key("verdict");
  json->String(VerdictWord(in_use));
  json->Key("bytes_read");
  json->Int(in_use.plan.run.bytes_read);
  json->Key("reason");
  const char* reason = VerdictReason(in_use);
  if (reason != nullptr) {
    json->String(reason);
  } else {
    json->Null();
  }
  json->Key("replaced_by");
  WriteJsonIndex(in_use.replaced_by, json);
  json->Key("replaces");
  WriteJsonIndex(in_use.replaces, json);
  json->Key("collision");
  json->Bool(in_use.collision);
  json->Key("windows_refuses");
  json->Bool(!port::WindowsTakesName(entry.name));
  json->EndObject();
}

}  // namespace

void BuildImageReport(D88Image* image, const ReportRequest& request,
                      ImageReport* report) {
  report->request = request;
  report->file_count = 0;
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
  report->has_catalogue = false;
  report->catalogue = {RunEnd::kEmpty, 0};
  report->entry_count = 0;
  if (report->disk_count >= 2) ReportCatalogue(image, report);
}

TrackRecords::TrackRecords(D88Image* image, const DiskReport& disk)
    : image_(image),
      disk_(&disk),
      selected_(disk.readable && image->SelectDisk(disk.index)),
      next_(0),
      track_(-1),
      listed_(0) {}

bool TrackRecords::Next() {
  if (!selected_ || next_ >= disk_->track_count) return false;
  track_ = disk_->tracks[next_++];
  listed_ = image_->GetTrackSectorIds(
                track_, ids_, static_cast<int32_t>(sizeof ids_), lengths_) /
            4;
  return true;
}

int32_t TrackRecords::count() const {
  return listed_ < kMaxListedRecords ? listed_ : kMaxListedRecords;
}

TrackRecord TrackRecords::record(int32_t i) const {
  D88_CHECK(i >= 0 && i < count());
  const uint8_t* id = ids_ + 4 * i;
  return {id[0], id[1], id[2], id[3], lengths_[i]};
}

void ReportCatalogueTrack(D88Image* image, TrackReport* track) {
  static DiskReport disk;
  disk = DiskReport();
  if (image->SelectDisk(0)) ReportSelectedDisk(image, &disk);
  ReportTrack(image, disk, kCatalogueTrack, track);
  image->SelectDisk(0);
}

void DescribeRecordRanges(const TrackRecord* records, int32_t count,
                          const char* unit, char* text, size_t room) {
  size_t used = 0;
  text[0] = '\0';
  // Appends like snprintf, keeping what fits.
  const auto append = [&](const char* format, auto... values) {
    if (used >= room) return;
    const int written =
        std::snprintf(text + used, room - used, format, values...);
    if (written > 0) used += static_cast<size_t>(written);
  };
  for (int32_t first = 0; first < count;) {
    const TrackRecord& start = records[first];
    int32_t end = first + 1;
    while (end < count && records[end].c == start.c &&
           records[end].h == start.h && records[end].n == start.n &&
           records[end].length == start.length) {
      ++end;
    }
    append("  C%02x H%02x R", start.c, start.h);
    for (int32_t i = first; i < end;) {
      int32_t last = i;
      while (last + 1 < end && records[last + 1].r == records[last].r + 1) {
        ++last;
      }
      append(i == first ? "%02x" : ",%02x", records[i].r);
      if (last > i) append("-%02x", records[last].r);
      i = last + 1;
    }
    append(" N%x %d%s", start.n, start.length, unit);
    first = end;
  }
}

const char* MediaTypeName(int32_t media_type) {
  switch (media_type) {
    case 0x00:
      return "2D";
    case 0x10:
      return "2DD";
    case 0x20:
      return "2HD";
    default:
      return "unknown";
  }
}

void DescribeVerdict(const EntryReport& in_use, char* text, int32_t size) {
  const size_t room = static_cast<size_t>(size);
  const ExtractionPlan& plan = in_use.plan;
  const char* word = VerdictWord(in_use);
  const char* reason = VerdictReason(in_use);
  int written = 0;
  if (in_use.replaces_image) {
    written = std::snprintf(text, room, "refused: %s", reason);
  } else if (in_use.replaced_by >= 0) {
    written =
        std::snprintf(text, room, "replaced by entry %d", in_use.replaced_by);
  } else if (plan.partial()) {
    written = std::snprintf(text, room, "%s %d/%d bytes (%s)", word,
                            plan.run.bytes_read, in_use.entry.length, reason);
  } else if (reason != nullptr) {
    written = std::snprintf(text, room, "%s (%s)", word, reason);
  } else {
    written = std::snprintf(text, room, "%s", word);
  }
  if (in_use.collision && written > 0 && static_cast<size_t>(written) < room) {
    std::snprintf(text + written, room - static_cast<size_t>(written),
                  "; replaces the file of entry %d: both names give one file "
                  "here",
                  in_use.replaces);
  }
}

void DescribeNonImage(const FileReport& file, char* text, int32_t size) {
  const size_t room = static_cast<size_t>(size);
  char field[32];
  DescribeSizeField(file.first_size, field, sizeof field);
  switch (file.kind) {
    case NotAnImage::kNone:
      text[0] = '\0';
      return;
    case NotAnImage::kSizeBelowHeader:
      std::snprintf(text, room,
                    "not a D88 image: its first disk's size field, %s, is "
                    "smaller than a disk header (%d bytes)",
                    field, kDiskHeaderSize);
      return;
    case NotAnImage::kSizePastEnd:
      std::snprintf(text, room,
                    "not a D88 image: its first disk's size field, %s bytes, "
                    "reaches past the end of the file",
                    field);
      return;
    default:
      std::snprintf(text, room, "%s data, not a D88 image (unpack it first)",
                    CompressedDataName(file.kind));
      return;
  }
}

void WriteTextReport(const ImageReport& report, D88Image* image, TextOut* out) {
  WriteDisks(report, out);
  WriteCatalogue(report, out);
  WriteFreeSpace(report, out);
  if (report.request.tracks) WriteTracks(report, image, out);
}

void WriteJsonReport(const ImageReport& report, D88Image* image, TextOut* out) {
  const ReportRequest& request = report.request;
  JsonWriter json(out);
  json.BeginObject();
  json.Key("files");
  json.BeginArray();
  for (int32_t i = 0; i < request.path_count; ++i) {
    json.String(request.paths[i]);
  }
  json.EndArray();
  WriteJsonNotImages(report, &json);
  json.Key("disk_count");
  json.Int(report.disk_count);
  json.Key("disks");
  json.BeginArray();
  for (int32_t i = 0; i < report.disk_count; ++i) {
    WriteJsonDisk(report, report.disks[i], image, &json);
  }
  json.EndArray();
  WriteJsonCatalogue(report, &json);
  WriteJsonDiskOrder(report, &json);
  json.Key("entries");
  json.BeginArray();
  for (int32_t i = 0; i < report.entry_count; ++i) {
    WriteJsonEntry(report.entries[i], &json);
  }
  json.EndArray();
  json.Key("unused_entries");
  if (report.has_catalogue) {
    json.Int(kCatalogueEntryCount - report.entry_count);
  } else {
    json.Null();
  }
  json.EndObject();
  json.End();
}

}  // namespace d88
