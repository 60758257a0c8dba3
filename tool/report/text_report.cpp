// SPDX-License-Identifier: MIT

#include "tool/report/text_report.h"

#include "tool/catalogue/track.h"
#include "tool/text/messages.h"

namespace d88 {

namespace {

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
    TrackRecords records(image, report.disks[i].index);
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

}  // namespace

void WriteTextReport(const ImageReport& report, D88Image* image, TextOut* out) {
  WriteDisks(report, out);
  WriteCatalogue(report, out);
  WriteFreeSpace(report, out);
  if (report.request.tracks) WriteTracks(report, image, out);
}

}  // namespace d88
