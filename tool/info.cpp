// SPDX-License-Identifier: MIT

#include "tool/info.h"

#include <cstdio>

#include "port/check.h"
#include "tool/json_writer.h"

namespace d88 {

namespace {

// DiskReport keeps each present track in one uint8_t, so every track number must fit in a byte.
static_assert(kTrackCount <= 256, "track numbers are kept in bytes");

// Scratch room for building a report: the catalogue, and the run of the
// entry being planned.
uint8_t catalogue_buffer[kCatalogueSize];
// Room for a run of 255 file sectors, the most an entry's size can ask for. This buffer and
// catalogue_buffer are file-scope and shared: each PlanEntry call overwrites entry_buffer, and
// each ReportCatalogue call overwrites catalogue_buffer.
uint8_t entry_buffer[255 * kFileSectorSize];

// A size of 0 counts as all zero.
bool IsAllZero(const uint8_t* bytes, int32_t size) {
  for (int32_t i = 0; i < size; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

// Fills disk, zero before, from the disk selected on image.
void ReportSelectedDisk(const D88Image& image, DiskReport* disk) {
  // track_count is counted up from its value on entry, so disk must be zeroed first;
  // BuildImageReport does this before each call. The name is copied through snprintf, so a long
  // name is cut short and still ends in a NUL. Tracks are listed in ascending order, only those
  // IsTrackPresent reports.
  disk->readable = true;
  disk->file = image.GetDiskFile();
  disk->offset = image.GetDiskOffset();
  disk->size = image.GetDiskSize();
  disk->media_type = image.GetMediaType();
  std::snprintf(disk->name, sizeof disk->name, "%s", image.GetDiskName());
  for (int32_t t = 0; t < kTrackCount; ++t) {
    if (image.IsTrackPresent(t)) {
      disk->tracks[disk->track_count++] = static_cast<uint8_t>(t);
    }
  }
}

// Reads the catalogue and plans every entry in use.
void ReportCatalogue(D88Image* image, ImageReport* report) {
  // The catalogue is planned even when ReadCatalogue reports a short read. Bytes that were not
  // read are judged as they stand in catalogue_buffer.
  report->has_catalogue = true;
  report->catalogue = ReadCatalogue(image, catalogue_buffer);
  for (int32_t i = 0; i < kCatalogueEntryCount; ++i) {
    const uint8_t* bytes = CatalogueEntryBytes(catalogue_buffer, i);
    // An entry whose bytes are all zero is taken as unused and gets no EntryReport. So entry_count
    // counts entries in use, and each report keeps its catalogue index.
    if (IsAllZero(bytes, kCatalogueEntrySize)) continue;
    EntryReport* entry = &report->entries[report->entry_count++];
    entry->index = i;
    DecodeCatalogueEntry(bytes, &entry->entry);
    // PlanEntry reads the entry's run into entry_buffer, which the next entry's plan overwrites.
    entry->plan = PlanEntry(image, entry->entry, entry_buffer);
  }
}

// The verdict without its numbers and reason.
const char* VerdictWord(const ExtractionPlan& plan) {
  // kNone and kUnreadable both say "nothing". A write is "partial" or "ok" according to
  // plan.partial(), which is checked after the switch.
  switch (plan.action) {
    case Action::kNone:
    case Action::kUnreadable:
      return "nothing";
    case Action::kRefuseName:
      return "refused name";
    case Action::kWrite:
      break;
  }
  return plan.partial() ? "partial" : "ok";
}

// Why the verdict is what it is; null for "ok" and "refused name".
const char* VerdictReason(const ExtractionPlan& plan) {
  // A reason is given when nothing is written, or when a write is partial. A complete write and a
  // refused name get none, so callers print or emit null.
  const bool has_reason = plan.action == Action::kNone ||
                          plan.action == Action::kUnreadable || plan.partial();
  return has_reason ? StopReason(plan.run) : nullptr;
}

// A run of disks that repeat one header (a size field of 0 makes the scan
// read the same header again, up to the last disk) starts here.
bool RepeatsPreviousDisk(const ImageReport& report, int32_t index) {
  // Disk 0 never repeats. Both disks must be readable, and they count as one header only when they
  // share both file and offset. A same-sized disk elsewhere does not count.
  if (index == 0) return false;
  const DiskReport& disk = report.disks[index];
  const DiskReport& previous = report.disks[index - 1];
  return disk.readable && previous.readable && disk.file == previous.file &&
         disk.offset == previous.offset;
}

// --- Text -------------------------------------------------------------------

void WriteFiles(const ReportRequest& request, TextOut* out) {
  // With one image file the per-file table is left out, since every disk would name file 0.
  if (request.path_count < 2) return;
  out->Ascii("file  path\n");
  for (int32_t i = 0; i < request.path_count; ++i) {
    out->Format("%4d  ", i);
    out->User(request.paths[i]);
    out->Ascii("\n");
  }
}

void WriteDisks(const ImageReport& report, TextOut* out) {
  const ReportRequest& request = report.request;
  const int32_t count = report.disk_count;
  // With several files, both the table heading and each row carry a file column. The two must
  // change together.
  const bool several_files = request.path_count > 1;
  out->Format("%d disk%s", count, count == 1 ? "" : "s");
  if (several_files) out->Format(" in %d files", request.path_count);
  out->Ascii("\n");
  WriteFiles(request, out);
  if (count == 0) return;
  out->Ascii(
      several_files
          ? "disk  file  offset      size        media      tracks  name\n"
          : "disk  offset      size        media      tracks  name\n");
  for (int32_t i = 0; i < count; ++i) {
    const DiskReport& disk = report.disks[i];
    if (!disk.readable) {
      out->Format("%4d  (header cannot be read)\n", i);
      continue;
    }
    // After the first repeat, every later disk is taken to repeat it too, so one line covers them
    // all and the loop ends. For example, with 4 disks where disk 2 repeats disk 1, the lines are
    // disk 0, disk 1, then "2 to disk 3: disk 1 again".
    if (RepeatsPreviousDisk(report, i)) {
      out->Format("%4d  to disk %d: disk %d again (its size field is 0)\n", i,
                  count - 1, i - 1);
      break;
    }
    out->Format("%4d  ", i);
    if (several_files) out->Format("%4d  ", disk.file);
    // Offset and size are left-justified in ten columns to line up under the heading. The media
    // byte is shown both as hex and as its usual name.
    out->Format("%-10d  %-10d  0x%02x %-5s  %6d  ", disk.offset, disk.size,
                disk.media_type, MediaTypeName(disk.media_type),
                disk.track_count);
    out->Cp932(disk.name, TextOut::Controls::kShownEverywhere);
    out->Ascii("\n");
  }
}

void WriteCatalogue(const ImageReport& report, TextOut* out) {
  if (!report.has_catalogue) {
    out->Ascii("\nno catalogue: extraction needs Disk A and Disk B\n");
    return;
  }
  const RunOutcome& read = report.catalogue;
  // Three headings: a complete read, a read that got no bytes, and a partial read that shows how
  // many of kCatalogueSize bytes arrived. The last two add StopReason.
  if (read.end == RunEnd::kComplete) {
    out->Ascii("\ncatalogue of Disk A\n");
  } else if (read.bytes_read == 0) {
    out->Format("\ncatalogue of Disk A: not read (%s)\n", StopReason(read));
  } else {
    out->Format("\ncatalogue of Disk A: %d of %d bytes read (%s)\n",
                read.bytes_read, kCatalogueSize, StopReason(read));
  }
  out->Ascii("entry  name       disk  trk  sec  size   verdict\n");
  for (int32_t i = 0; i < report.entry_count; ++i) {
    const EntryReport& in_use = report.entries[i];
    const CatalogueEntry& entry = in_use.entry;
    // 96 bytes, above the 64 DescribeVerdict asks for, so a long reason string can still fit.
    char verdict[96];
    DescribeVerdict(entry, in_use.plan, verdict, sizeof verdict);
    out->Format("%5d  ", in_use.index);
    out->PaddedName(entry.name, kCatalogueNameSize,
                    TextOut::Controls::kShownEverywhere);
    // Disk, track and sector are two hex digits each, and the size is in hex too. The JSON report
    // gives the same values in decimal.
    out->Format(
        "  %02x    %02x   %02x   %-5x  %s\n", static_cast<unsigned>(entry.disk),
        static_cast<unsigned>(entry.track), static_cast<unsigned>(entry.sector),
        static_cast<unsigned>(entry.length), verdict);
  }
  out->Format("%d of %d entries in use\n", report.entry_count,
              kCatalogueEntryCount);
}

// Every disk gets a heading, including an unreadable one. For that disk TrackRecords yields no
// track, so the heading stands alone.
void WriteTracks(const ImageReport& report, D88Image* image, TextOut* out) {
  for (int32_t i = 0; i < report.disk_count; ++i) {
    out->Format("\ntracks of disk %d (records: C H R N data length)\n", i);
    TrackRecords records(image, report.disks[i]);
    while (records.Next()) {
      out->Format("%5d:", records.track());
      for (int32_t k = 0; k < records.count(); ++k) {
        const TrackRecord record = records.record(k);
        out->Format("  %02x %02x %02x %02x %d", record.c, record.h, record.r,
                    record.n, record.length);
      }
      // A present track with no readable ID still gets a line, so it is not taken for an absent
      // track.
      if (records.count() == 0) out->Ascii("  (no record can be read)");
      // Shown when the track has more records than the listing holds; count() caps the records
      // printed.
      if (records.more()) out->Ascii("  (listing stops here)");
      out->Ascii("\n");
    }
  }
}

// --- JSON -------------------------------------------------------------------

void WriteJsonRecords(D88Image* image, const DiskReport& disk,
                      JsonWriter* json) {
  // Each present track becomes an object holding its ID records and a "more" flag, in the same
  // order as the text listing.
  json->Key("records");
  json->BeginArray();
  TrackRecords records(image, disk);
  while (records.Next()) {
    json->BeginObject();
    json->Key("track");
    json->Int(records.track());
    json->Key("ids");
    json->BeginArray();
    for (int32_t k = 0; k < records.count(); ++k) {
      const TrackRecord record = records.record(k);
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
    json->Key("more");
    json->Bool(records.more());
    json->EndObject();
  }
  json->EndArray();
}

// An unreadable disk is emitted with only "index" and "readable", so JSON readers must check
// "readable" before other keys.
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
    // A disk whose file index lies beyond the given paths gets an empty path rather than an
    // out-of-range read.
    json->String(disk.file < request.path_count ? request.paths[disk.file]
                                                : "");
    json->Key("offset");
    json->Int(disk.offset);
    json->Key("size");
    json->Int(disk.size);
    json->Key("media_type");
    json->Int(disk.media_type);
    json->Key("media");
    json->String(MediaTypeName(disk.media_type));
    json->Key("name");
    // The name appears twice: decoded from code page 932, and as raw hex, so bytes that do not
    // decode are not lost.
    json->Cp932String(disk.name);
    json->Key("name_hex");
    json->HexString(disk.name);
    json->Key("tracks");
    json->BeginArray();
    for (int32_t t = 0; t < disk.track_count; ++t) json->Int(disk.tracks[t]);
    json->EndArray();
    // Records are included only when request.tracks asks for them, as in the text report.
    if (request.tracks) WriteJsonRecords(image, disk, json);
  }
  json->EndObject();
}

void WriteJsonCatalogue(const ImageReport& report, JsonWriter* json) {
  json->Key("catalogue");
  // With fewer than two disks no catalogue is read, and "catalogue" is null rather than an object.
  if (!report.has_catalogue) {
    json->Null();
  } else {
    const RunOutcome& read = report.catalogue;
    const bool complete = read.end == RunEnd::kComplete;
    json->BeginObject();
    json->Key("complete");
    json->Bool(complete);
    json->Key("bytes_read");
    json->Int(read.bytes_read);
    json->Key("reason");
    // "reason" is null exactly when the read is complete, so the key is always there.
    if (complete) {
      json->Null();
    } else {
      json->String(StopReason(read));
    }
    json->EndObject();
  }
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
  // "verdict" holds just the word; "bytes_read" and "reason" carry what the text form puts in
  // parentheses.
  json->String(VerdictWord(in_use.plan));
  json->Key("bytes_read");
  json->Int(in_use.plan.run.bytes_read);
  json->Key("reason");
  const char* reason = VerdictReason(in_use.plan);
  if (reason != nullptr) {
    json->String(reason);
  } else {
    json->Null();
  }
  json->EndObject();
}

}  // namespace

// The request is copied first so that the writers can find paths and the tracks flag in the report
// alone.
void BuildImageReport(D88Image* image, const ReportRequest& request,
                      ImageReport* report) {
  report->request = request;
  report->disk_count = image->GetDiskCount();
  for (int32_t i = 0; i < report->disk_count; ++i) {
    DiskReport* disk = &report->disks[i];
    *disk = DiskReport();
    disk->index = i;
    if (image->SelectDisk(i)) ReportSelectedDisk(*image, disk);
  }
  // The catalogue fields are set to "none" before the check, so a report on fewer than two disks
  // still has defined values.
  report->has_catalogue = false;
  report->catalogue = {RunEnd::kEmpty, 0};
  report->entry_count = 0;
  // The catalogue lies on Disk A, and entries name Disk B too, so it is read only when at least
  // two disks exist.
  if (report->disk_count >= 2) ReportCatalogue(image, report);
}

// SelectDisk is called here, while being constructed, and changes which disk the image has
// selected. The report's DiskReport is held by pointer, so it must outlive this object. An
// unreadable disk is never selected, and Next then yields nothing.
TrackRecords::TrackRecords(D88Image* image, const DiskReport& disk)
    : image_(image),
      disk_(&disk),
      selected_(disk.readable && image->SelectDisk(disk.index)),
      next_(0),
      track_(-1),
      listed_(0) {}

// Tracks come from the report's list, not from the image, so only tracks found present when the
// report was built are listed. Each ID is four bytes (C H R N), so the returned value divided by 4
// gives the number of records.
bool TrackRecords::Next() {
  if (!selected_ || next_ >= disk_->track_count) return false;
  track_ = disk_->tracks[next_++];
  listed_ = image_->GetTrackSectorIds(
                track_, ids_, static_cast<int32_t>(sizeof ids_), lengths_) /
            4;
  return true;
}

// Returns at most kMaxListedRecords, even when the track holds more.
int32_t TrackRecords::count() const {
  return listed_ < kMaxListedRecords ? listed_ : kMaxListedRecords;
}

// i must lie below count(). A record's four ID bytes lie at 4 * i in ids_, and its data length is
// at lengths_[i].
TrackRecord TrackRecords::record(int32_t i) const {
  D88_CHECK(i >= 0 && i < count());
  const uint8_t* id = ids_ + 4 * i;
  return {id[0], id[1], id[2], id[3], lengths_[i]};
}

// Only 0x00, 0x10 and 0x20 have names; every other byte is "unknown".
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

// For a partial write the text shows bytes read over the entry's size: "partial 2048/5120 (why)".
// Otherwise it shows the word, with the reason in parentheses when VerdictReason gives one.
// snprintf cuts anything longer than size.
void DescribeVerdict(const CatalogueEntry& entry, const ExtractionPlan& plan,
                     char* text, int32_t size) {
  const size_t room = static_cast<size_t>(size);
  const char* word = VerdictWord(plan);
  const char* reason = VerdictReason(plan);
  if (plan.partial()) {
    std::snprintf(text, room, "%s %d/%d (%s)", word, plan.run.bytes_read,
                  entry.length, reason);
  } else if (reason != nullptr) {
    std::snprintf(text, room, "%s (%s)", word, reason);
  } else {
    std::snprintf(text, room, "%s", word);
  }
}

void WriteTextReport(const ImageReport& report, D88Image* image, TextOut* out) {
  // Disks come first, then the catalogue, and the track listing comes last and only on request.
  WriteDisks(report, out);
  WriteCatalogue(report, out);
  if (report.request.tracks) WriteTracks(report, image, out);
}

// Files, disk count, disks, catalogue, then entries, all in one object. End() is called after the
// outer object closes.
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
  json.Key("disk_count");
  json.Int(report.disk_count);
  json.Key("disks");
  json.BeginArray();
  for (int32_t i = 0; i < report.disk_count; ++i) {
    WriteJsonDisk(report, report.disks[i], image, &json);
  }
  json.EndArray();
  WriteJsonCatalogue(report, &json);
  json.Key("entries");
  json.BeginArray();
  for (int32_t i = 0; i < report.entry_count; ++i) {
    WriteJsonEntry(report.entries[i], &json);
  }
  json.EndArray();
  json.EndObject();
  json.End();
}

}  // namespace d88
