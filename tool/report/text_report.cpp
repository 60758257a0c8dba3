// SPDX-License-Identifier: MIT

#include "tool/report/text_report.h"

#include <cstdio>

#include "tool/catalogue/track.h"
#include "tool/text/messages.h"

namespace d88 {

namespace {

// A run of disks that repeat one header (a size field of 0 makes the scan
// read the same header again, up to the last disk) starts here.
bool RepeatsPreviousDisk(const ImageReport& report, int32_t index) {
  // The first disk has no predecessor, so it never starts a run of repeats.
  if (index == 0) return false;
  const DiskReport& disk = report.disks[index];
  const DiskReport& previous = report.disks[index - 1];
  // Both headers must have been read: an unreadable disk never counts as a repeat, and neither
  // does a disk that follows one.
  return disk.readable && previous.readable && disk.file == previous.file &&
         disk.offset == previous.offset;
}

}  // namespace

void TextReport::WriteFreeSpace() {
  // A negative free count on disk 0 suppresses the whole table, as does having fewer than two
  // disks.
  if (report_->disk_count < 2 || report_->disks[0].free_sectors < 0) return;
  words_->Write(MessageId::kReportFreeHead);
  out_->Ascii("\n");
  // Only disks 0 and 1 are listed, whatever disk_count is; a disk whose count is negative is
  // skipped on its own.
  for (int32_t i = 0; i < 2; ++i) {
    const DiskReport& disk = report_->disks[i];
    if (disk.free_sectors < 0) continue;
    out_->Format("%4d  %4d  %11d\n", i, disk.free_sectors,
                 disk.longest_free_run);
  }
}

void TextReport::WriteRecordRanges(const TrackRecord* records, int32_t count) {
  // The unit word comes in the report's language, and sizeof ranges_ bounds the text that is
  // built.
  DescribeRecordRanges(records, count,
                       MessageForm(MessageId::kBytesUnit, words_->language()),
                       ranges_, sizeof ranges_);
  out_->Cp932(ranges_, TextOut::Controls::kKept);
}

void TextReport::WriteFiles() {
  const ReportRequest& request = report_->request;
  // The numbered file table appears only when several paths were given; with one path the disk
  // lines carry no file column either.
  if (request.path_count > 1) {
    words_->Write(MessageId::kReportFilesHead);
    out_->Ascii("\n");
    for (int32_t i = 0; i < request.path_count; ++i) {
      out_->Format("%4d  ", i);
      out_->User(request.paths[i]);
      out_->Ascii("\n");
    }
  }
  // Each file that is not an image is then named by its request path, with the reason from
  // WriteNonImage.
  for (int32_t i = 0; i < report_->file_count; ++i) {
    if (report_->files[i].kind == NotAnImage::kNone) continue;
    out_->User(request.paths[i]);
    out_->Ascii(": ");
    WriteNonImage(report_->files[i], *words_);
    out_->Ascii("\n");
  }
}

// The size column: the bytes a size field says, and why they cannot be
// right where they cannot.
void TextReport::WriteDiskSize(const DiskReport& disk) {
  char size[32];
  DescribeSizeField(disk.size, size, sizeof size);
  // Without a problem, the size fills a 10-wide column; with one, the reason follows in
  // parentheses and the column alignment gives way.
  if (disk.size_problem == SizeProblem::kNone) {
    out_->Format("%-10s  ", size);
  } else {
    out_->Format("%s (", size);
    words_->Write(SizeProblemMessage(disk.size_problem));
    out_->Ascii(")  ");
  }
}

void TextReport::WriteDisks() {
  const ReportRequest& request = report_->request;
  const int32_t count = report_->disk_count;
  const bool several_files = request.path_count > 1;
  // Singular for exactly one disk, plural otherwise, zero included.
  words_->Write(count == 1 ? MessageId::kReportDisk : MessageId::kReportDisks,
                {MessageArg::Number(count)});
  if (several_files) {
    words_->Write(MessageId::kReportInFiles,
                  {MessageArg::Number(request.path_count)});
  }
  // This note is written only when a disk table follows it.
  if (count > 0) words_->Write(MessageId::kReportDecimal);
  out_->Ascii("\n");
  // This runs before the zero-disk return, so files that are not images are still reported when no
  // disk was found.
  WriteFiles();
  if (count == 0) return;
  words_->Write(several_files ? MessageId::kReportDisksFilesHead
                              : MessageId::kReportDisksHead);
  out_->Ascii("\n");
  for (int32_t i = 0; i < count; ++i) {
    const DiskReport& disk = report_->disks[i];
    // An unreadable header gets its index and a notice but no other columns, and the loop goes on
    // to the next disk.
    if (!disk.readable) {
      out_->Format("%4d  ", i);
      words_->Write(MessageId::kReportHeaderUnreadable);
      out_->Ascii("\n");
      continue;
    }
    // Once one disk repeats the previous header, the scan repeats it up to the last disk, so a
    // single line covers the run and the loop stops. For example, with 5 disks where disk 2
    // repeats disk 1, the message gets 4 and 1, and disks 3 and 4 get no line.
    if (RepeatsPreviousDisk(*report_, i)) {
      out_->Format("%4d  ", i);
      words_->Write(MessageId::kReportDiskAgain,
                    {MessageArg::Number(count - 1), MessageArg::Number(i - 1)});
      out_->Ascii("\n");
      break;
    }
    out_->Format("%4d  ", i);
    // This must match the heading chosen above: the file column appears only with several files.
    if (several_files) out_->Format("%4d  ", disk.file);
    out_->Format("%-10d  ", disk.offset);
    WriteDiskSize(disk);
    out_->Format("0x%02x %-5s  %6d  ", disk.media_type,
                 MediaTypeName(disk.media_type), disk.track_count);
    // "yes" or "no", padded to the width of the heading's "wp ".
    words_->Write(disk.write_protected ? MessageId::kReportYes
                                       : MessageId::kReportNo);
    out_->Ascii(disk.write_protected ? "  " : "   ");
    out_->Cp932(disk.name, TextOut::Controls::kShownEverywhere);
    out_->Ascii("\n");
  }
}

// What track 1 of Disk A holds, and what the catalogue needs there.
void TextReport::WriteCatalogueTrack(const TrackReport& track) {
  char number[8];
  // The track number is formatted once as two hex digits and reused by every message below.
  std::snprintf(number, sizeof number, "%02x", kCatalogueTrack);
  const MessageArg track_number = MessageArg::Text(number);
  char size_code[8];
  std::snprintf(size_code, sizeof size_code, "%x", kFileSizeCode);
  words_->Write(MessageId::kReportCatalogueNeeds,
                {track_number, MessageArg::Text(size_code),
                 MessageArg::Number(kFileSectorSize)});
  out_->Ascii("\n");
  // The cases are checked in order: disk A unreadable, track 1 absent, track present with no
  // records, and otherwise its records.
  if (!track.disk_readable) {
    words_->Write(MessageId::kReportDiskAUnreadable);
  } else if (!track.present) {
    words_->Write(MessageId::kReportTrackAbsent, {track_number});
  } else if (track.count == 0) {
    words_->Write(MessageId::kReportTrackNoRecord, {track_number});
  } else {
    // When there are more records than could be listed, that message takes precedence over the
    // choice between singular and plural.
    words_->Write(track.more         ? MessageId::kReportTrackMoreRecords
                  : track.count == 1 ? MessageId::kReportTrackRecord
                                     : MessageId::kReportTrackRecords,
                  {track_number, MessageArg::Number(track.count)});
    WriteRecordRanges(track.records, track.count);
  }
  out_->Ascii("\n");
}

void TextReport::WriteCatalogue() {
  // Without a catalogue, this notice is the whole section; Write still goes on to free space and
  // tracks.
  if (!report_->has_catalogue) {
    out_->Ascii("\n");
    words_->Write(MessageId::kReportNoCatalogue);
    out_->Ascii("\n");
    return;
  }
  out_->Ascii("\n");
  words_->Write(MessageId::kReportCatalogueHead);
  out_->Ascii("\n");
  if (report_->check.ms_dos) {
    words_->Write(MessageId::kReportFatDisk);
    out_->Ascii("\n");
  }
  const RunOutcome& read = report_->catalogue;
  // The track-1 explanation appears only when reading the catalogue stopped short. Zero bytes
  // means it was not read at all; otherwise the message gives the bytes read out of
  // kCatalogueSize.
  if (read.end != RunEnd::kComplete) {
    const MessageArg why = MessageArg::Message(StopReasonMessage(read));
    if (read.bytes_read == 0) {
      words_->Write(MessageId::kReportCatalogueNotRead, {why});
    } else {
      words_->Write(MessageId::kReportCatalogueBytesRead,
                    {MessageArg::Number(read.bytes_read),
                     MessageArg::Number(kCatalogueSize), why});
    }
    out_->Ascii("\n");
    WriteCatalogueTrack(report_->catalogue_track);
  }
  words_->Write(MessageId::kReportEntriesHead);
  out_->Ascii("\n");
  // Only entries in use are listed; in_use.index is the entry's slot in the catalogue, not i.
  for (int32_t i = 0; i < report_->entry_count; ++i) {
    const EntryReport& in_use = report_->entries[i];
    const CatalogueEntry& entry = in_use.entry;
    out_->Format("%5d  ", in_use.index);
    out_->PaddedName(entry.name, kCatalogueNameSize,
                     TextOut::Controls::kShownEverywhere);
    out_->Format(
        "  %02x    %02x   %02x   %-5x  ", static_cast<unsigned>(entry.disk),
        static_cast<unsigned>(entry.track), static_cast<unsigned>(entry.sector),
        static_cast<unsigned>(entry.length));
    WriteVerdict(in_use, *words_);
    out_->Ascii("\n");
  }
  // The free slot count is derived as the total minus the entries in use; for example, 3 in use
  // out of 64 gives 61.
  words_->Write(
      MessageId::kReportEntriesCount,
      {MessageArg::Number(report_->entry_count),
       MessageArg::Number(kCatalogueEntryCount),
       MessageArg::Number(kCatalogueEntryCount - report_->entry_count)});
  out_->Ascii("\n");
}

void TextReport::WriteTracks(D88Image* image) {
  for (int32_t i = 0; i < report_->disk_count; ++i) {
    words_->Write(MessageId::kReportTracksHead, {MessageArg::Number(i)});
    out_->Ascii("\n");
    // The records are read from the image by the disk's own index, not by its position i in the
    // report.
    TrackRecords records(image, report_->disks[i].index);
    while (records.Next()) {
      out_->Format("%5.2x:", static_cast<unsigned>(records.track()));
      for (int32_t k = 0; k < records.count(); ++k) {
        listed_[k] = records.record(k);
      }
      WriteRecordRanges(listed_, records.count());
      // With no records, the range text is empty, so this message is what fills the line.
      if (records.count() == 0) words_->Write(MessageId::kReportNoRecord);
      if (records.more()) words_->Write(MessageId::kReportListingStops);
      out_->Ascii("\n");
    }
  }
}

void TextReport::Write(const ImageReport& report, D88Image* image,
                       Language language, TextOut* out) {
  report_ = &report;
  out_ = out;
  // words lives only for this call, so words_, and with it every private writer, is usable only
  // inside Write.
  const Messages words(out, language, "d88info");
  words_ = &words;
  // The sections are written in this order: disks and files, catalogue, free space, and then
  // tracks only if the request asks for them.
  WriteDisks();
  WriteCatalogue();
  WriteFreeSpace();
  if (report.request.tracks) WriteTracks(image);
}

}  // namespace d88
