// SPDX-License-Identifier: MIT

#include "tool/report/text_report.h"

#include "tool/catalogue/track.h"
#include "tool/text/messages.h"

namespace d88 {

namespace {

// A run of disks that repeat one header (a size field of 0 makes the scan
// read the same header again, up to the last disk) starts here.
bool RepeatsPreviousDisk(const ImageReport& report, int32_t index) {
  if (index == 0) return false;
  const DiskReport& disk = report.disks[index];
  const DiskReport& previous = report.disks[index - 1];
  return disk.readable && previous.readable && disk.file == previous.file &&
         disk.offset == previous.offset;
}

}  // namespace

void TextReport::WriteFreeSpace() {
  if (report_->disk_count < 2 || report_->disks[0].free_sectors < 0) return;
  out_->Ascii(
      "\nfree sectors (1024 bytes, all of one value, in no file's run)\n"
      "disk  free  longest run\n");
  for (int32_t i = 0; i < 2; ++i) {
    const DiskReport& disk = report_->disks[i];
    if (disk.free_sectors < 0) continue;
    out_->Format("%4d  %4d  %11d\n", i, disk.free_sectors,
                 disk.longest_free_run);
  }
}

void TextReport::WriteRecordRanges(const TrackRecord* records, int32_t count) {
  DescribeRecordRanges(records, count,
                       MessageForm(MessageId::kBytesUnit, Language::kEnglish),
                       ranges_, sizeof ranges_);
  out_->Ascii(ranges_);
}

void TextReport::WriteFiles() {
  const ReportRequest& request = report_->request;
  if (request.path_count > 1) {
    out_->Ascii("file  path\n");
    for (int32_t i = 0; i < request.path_count; ++i) {
      out_->Format("%4d  ", i);
      out_->User(request.paths[i]);
      out_->Ascii("\n");
    }
  }
  for (int32_t i = 0; i < report_->file_count; ++i) {
    char looks[160];
    DescribeNonImage(report_->files[i], looks, sizeof looks);
    if (looks[0] == '\0') continue;
    out_->User(request.paths[i]);
    out_->Format(": %s\n", looks);
  }
}

// The size column: the bytes a size field says, and why they cannot be
// right where they cannot.
void TextReport::WriteDiskSize(const DiskReport& disk) {
  char size[32];
  DescribeSizeField(disk.size, size, sizeof size);
  if (disk.size_problem == SizeProblem::kNone) {
    out_->Format("%-10s  ", size);
  } else {
    out_->Format("%s (%s)  ", size, SizeProblemText(disk.size_problem));
  }
}

void TextReport::WriteDisks() {
  const ReportRequest& request = report_->request;
  const int32_t count = report_->disk_count;
  const bool several_files = request.path_count > 1;
  out_->Format("%d disk%s", count, count == 1 ? "" : "s");
  if (several_files) out_->Format(" in %d files", request.path_count);
  out_->Ascii(count == 0 ? "\n" : " (offsets and sizes in decimal bytes)\n");
  WriteFiles();
  if (count == 0) return;
  out_->Ascii(
      several_files
          ? "disk  file  offset      size        media      tracks  wp   name\n"
          : "disk  offset      size        media      tracks  wp   name\n");
  for (int32_t i = 0; i < count; ++i) {
    const DiskReport& disk = report_->disks[i];
    if (!disk.readable) {
      out_->Format("%4d  (header cannot be read)\n", i);
      continue;
    }
    if (RepeatsPreviousDisk(*report_, i)) {
      out_->Format("%4d  to disk %d: disk %d again (its size field is 0)\n", i,
                   count - 1, i - 1);
      break;
    }
    out_->Format("%4d  ", i);
    if (several_files) out_->Format("%4d  ", disk.file);
    out_->Format("%-10d  ", disk.offset);
    WriteDiskSize(disk);
    out_->Format("0x%02x %-5s  %6d  %-3s  ", disk.media_type,
                 MediaTypeName(disk.media_type), disk.track_count,
                 disk.write_protected ? "yes" : "no");
    out_->Cp932(disk.name, TextOut::Controls::kShownEverywhere);
    out_->Ascii("\n");
  }
}

// What track 1 of Disk A holds, and what the catalogue needs there.
void TextReport::WriteCatalogueTrack(const TrackReport& track) {
  out_->Format(
      "  it needs sectors R01 and R02 of track %02x (C00 H01) with size code "
      "N%x, %d bytes each\n",
      kCatalogueTrack, kFileSizeCode, kFileSectorSize);
  if (!track.disk_readable) {
    out_->Ascii("  Disk A cannot be read\n");
  } else if (!track.present) {
    out_->Format("  track %02x is absent\n", kCatalogueTrack);
  } else if (track.count == 0) {
    out_->Format("  track %02x holds no record that can be read\n",
                 kCatalogueTrack);
  } else {
    out_->Format("  track %02x holds %s%d record%s:", kCatalogueTrack,
                 track.more ? "more than " : "", track.count,
                 track.count == 1 && !track.more ? "" : "s");
    WriteRecordRanges(track.records, track.count);
    out_->Ascii("\n");
  }
}

void TextReport::WriteCatalogue() {
  if (!report_->has_catalogue) {
    out_->Ascii("\nno catalogue: extraction needs Disk A and Disk B\n");
    return;
  }
  out_->Ascii(
      "\ncatalogue of Disk A (disk, trk, sec and size in hex, size in bytes; "
      "other numbers decimal)\n");
  if (report_->check.ms_dos) {
    out_->Ascii(
        "  Disk A is an MS-DOS (FAT) disk: its first sector holds a BIOS "
        "parameter block\n");
  }
  const RunOutcome& read = report_->catalogue;
  if (read.end != RunEnd::kComplete) {
    if (read.bytes_read == 0) {
      out_->Format("  not read (%s)\n", StopReason(read));
    } else {
      out_->Format("  %d of %d bytes read (%s)\n", read.bytes_read,
                   kCatalogueSize, StopReason(read));
    }
    WriteCatalogueTrack(report_->catalogue_track);
  }
  out_->Ascii("entry  name       disk  trk  sec  size   verdict\n");
  for (int32_t i = 0; i < report_->entry_count; ++i) {
    const EntryReport& in_use = report_->entries[i];
    const CatalogueEntry& entry = in_use.entry;
    char verdict[160];
    DescribeVerdict(in_use, verdict, sizeof verdict);
    out_->Format("%5d  ", in_use.index);
    out_->PaddedName(entry.name, kCatalogueNameSize,
                     TextOut::Controls::kShownEverywhere);
    out_->Format(
        "  %02x    %02x   %02x   %-5x  %s\n", static_cast<unsigned>(entry.disk),
        static_cast<unsigned>(entry.track), static_cast<unsigned>(entry.sector),
        static_cast<unsigned>(entry.length), verdict);
  }
  out_->Format("%d of %d entries in use, %d unused\n", report_->entry_count,
               kCatalogueEntryCount,
               kCatalogueEntryCount - report_->entry_count);
}

void TextReport::WriteTracks(D88Image* image) {
  for (int32_t i = 0; i < report_->disk_count; ++i) {
    out_->Format(
        "\ntracks of disk %d (track and C H R N in hex, data lengths in "
        "decimal bytes)\n",
        i);
    TrackRecords records(image, report_->disks[i].index);
    while (records.Next()) {
      out_->Format("%5.2x:", static_cast<unsigned>(records.track()));
      for (int32_t k = 0; k < records.count(); ++k) {
        listed_[k] = records.record(k);
      }
      WriteRecordRanges(listed_, records.count());
      if (records.count() == 0) out_->Ascii("  (no record can be read)");
      if (records.more()) out_->Ascii("  (listing stops here)");
      out_->Ascii("\n");
    }
  }
}

void TextReport::Write(const ImageReport& report, D88Image* image,
                       TextOut* out) {
  report_ = &report;
  out_ = out;
  WriteDisks();
  WriteCatalogue();
  WriteFreeSpace();
  if (report.request.tracks) WriteTracks(image);
}

}  // namespace d88
