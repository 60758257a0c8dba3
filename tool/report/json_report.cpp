// SPDX-License-Identifier: MIT

#include "tool/report/json_report.h"

#include "port/windows_name.h"
#include "tool/catalogue/track.h"
#include "tool/text/json_writer.h"

namespace d88 {

namespace {

// The size field as JSON gives it: the four bytes as an unsigned number.
int64_t UnsignedSize(int32_t size) {
  // A negative field is read back as its four unsigned bytes and then widened, so -1 gives
  // 4294967295 and 0xfc87b00d gives 4236750861; a non-negative size passes unchanged.
  return size >= 0 ? size : static_cast<int64_t>(static_cast<uint32_t>(size));
}

// The kind of data a file that is no image looks like, for JSON.
const char* NonImageKind(NotAnImage kind) {
  // Only the two size-field kinds are phrased here; every other kind goes to CompressedDataName.
  // WriteJsonNotImages skips kNone before calling this.
  switch (kind) {
    case NotAnImage::kSizeBelowHeader:
      return "size field below a header";
    case NotAnImage::kSizePastEnd:
      return "size field past the end";
    default:
      return CompressedDataName(kind);
  }
}

// Writes the key "ids" and an array with one c, h, r, n and length object per record; a count of 0
// gives an empty array. Both the per-track records and the catalogue track use it.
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
  // TrackRecords hands out one record at a time, so each track's records are copied into this
  // contiguous array for WriteJsonIds.
  TrackRecord listed[kMaxListedRecords];
  json->Key("records");
  json->BeginArray();
  // TrackRecords reads the image itself, one present track of this disk at a time; this is why
  // image must be the one the report was built from.
  TrackRecords records(image, disk.index);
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
    // In English, as every text of the JSON report.
    char looks[160];
    uint32_t scratch[TextOut::kScratchCodePoints];
    TextOut kept(looks, sizeof looks - 1, scratch);
    WriteNonImage(file, Messages(&kept, Language::kEnglish, "d88info"));
    looks[kept.kept()] = '\0';
    json->BeginObject();
    json->Key("file");
    // The index of the file in request.paths and in "files", which share one order.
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
    // A file index that request.paths does not reach gives an empty path instead of a read past
    // its end.
    json->String(disk.file < request.path_count ? request.paths[disk.file]
                                                : "");
    json->Key("offset");
    json->Int(disk.offset);
    json->Key("size");
    // Through UnsignedSize, so a size field with the top bit set appears as a large positive
    // number rather than a negative one.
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
    // The name is written both decoded from code page 932 and as hex of its bytes, so the exact
    // bytes stay available.
    json->Cp932String(disk.name);
    json->Key("name_hex");
    json->HexString(disk.name);
    json->Key("tracks");
    json->BeginArray();
    for (int32_t t = 0; t < disk.track_count; ++t) json->Int(disk.tracks[t]);
    json->EndArray();

    // The "records" key appears only when the track records were requested; otherwise it is left
    // out.
    if (request.tracks) WriteJsonRecords(image, disk, json);
    json->Key("free_sectors");
    // Build leaves -1 for disks other than Disk A and Disk B and when the catalogue was not read
    // whole; that is written as null, not as -1.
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
  // Built from constants alone: c is the track number halved and h its parity, so track 1 gives c
  // 0 and h 1; the sectors are the two consecutive ones from kFirstFileSector.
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
  // With fewer than two disks Build reads no catalogue, so the key is null.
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
  // Build fills catalogue_track only when the read stops short, so "needs" and "track" are written
  // only then; a complete read gets a null reason and neither key.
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
  // Negative indexes, which mean none, become null.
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
  // The defaults serve the "right" verdict: the catalogue lies on disk 0 in file 0.
  int32_t disk = 0;
  int32_t file = 0;
  const char* verdict = "right";
  char reason[128];
  // Three cases: InWrongOrder points at the other disk and file that hold a catalogue; kNeither
  // has no such disk, so both become null; otherwise the reason tells an empty catalogue from a
  // plausible one.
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
  // Both in English from report.cpp; the reason is null for "ok" and "replaced".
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
  // WindowsTakesName is negated, so true means the name cannot be used on Windows as it stands.
  json->Bool(!port::WindowsTakesName(entry.name));
  json->EndObject();
}

}  // namespace

void WriteJsonReport(const ImageReport& report, D88Image* image, TextOut* out) {
  const ReportRequest& request = report.request;
  JsonWriter json(out);
  // Key order at the top level: files, not_images, disk_count, disks, catalogue, disk_order,
  // entries, unused_entries.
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
    // For example, with 5 entries in use this is kCatalogueEntryCount minus 5. Without a catalogue
    // entry_count is 0, so the value is null instead of a misleading full count.
    json.Int(kCatalogueEntryCount - report.entry_count);
  } else {
    json.Null();
  }
  json.EndObject();
  json.End();
}

}  // namespace d88
