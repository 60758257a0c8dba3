// SPDX-License-Identifier: MIT

#include "tool/report/dump.h"

#include <cstring>

#include "port/text.h"
#include "tool/catalogue/catalogue.h"
#include "tool/edit/space.h"
#include "tool/extract/extraction.h"

namespace d88 {

namespace {

constexpr int32_t kLineBytes = 16;

bool IsPrintableAscii(uint8_t byte) { return byte >= 0x20 && byte < 0x7F; }

}  // namespace

// Each field must be followed by its separator: the disk by ':', the track by ':' or the end of
// the text; a disk above kMaxDisks - 1 or a track above kTrackCount - 1 fails.
bool ParseDumpRange(const char* text, DumpRange* range) {
  const char* at = text;
  if (!ReadNumber(at, ":", kMaxDisks - 1, &range->disk, &at) || *at != ':') {
    return false;
  }
  if (!ReadNumber(at + 1, ":", kTrackCount - 1, &range->track, &at)) {
    return false;
  }
  // With no third field every record of the track is shown; first and last still hold the whole
  // range 0 to 255.
  range->all = *at == '\0';
  range->first = 0;
  range->last = 255;
  if (range->all) return true;
  if (!ReadNumber(at + 1, "-", 255, &range->first, &at)) return false;
  range->last = range->first;
  // "0:1:3" gives first = last = 3; "0:1:3-5" gives first 3 and last 5.
  if (*at == '-' && !ReadNumber(at + 1, "", 255, &range->last, &at)) {
    return false;
  }
  // Trailing text, or a range such as "0:1:5-3", is refused.
  return *at == '\0' && range->first <= range->last;
}

bool SectorDump::Write(D88Image* image, const DumpRange* ranges,
                       int32_t range_count, const uint8_t* catalogue,
                       const int32_t* entries, int32_t entry_count, bool json,
                       bool shift_jis, TextOut* out) {
  out_ = out;
  shows_shift_jis_ = shift_jis;
  // The writer lives on this stack frame, so json_ points at it only while Write runs.
  JsonWriter writer(out);
  json_ = json ? &writer : nullptr;
  if (json_ != nullptr) {
    json_->BeginObject();
    json_->Key("dumps");
    json_->BeginArray();
  }
  bool found = true;
  for (int32_t i = 0; i < range_count; ++i) {
    // The range is written before `found` is tested, so a missing disk or track does not stop the
    // ranges after it.
    found = WriteRange(image, ranges[i]) && found;
  }
  // Entries never change the result; only ranges can.
  for (int32_t i = 0; i < entry_count; ++i) {
    WriteEntry(image, catalogue, entries[i]);
  }
  if (json_ != nullptr) {
    json_->EndArray();
    json_->EndObject();
    json_->End();
  }
  return found;
}

// In JSON the note becomes a key of the range or entry object still open, after its "records"
// array has been closed.
void SectorDump::Note(const char* text) {
  if (json_ != nullptr) {
    json_->Key("note");
    json_->String(text);
  } else {
    out_->Ascii(text);
    out_->Ascii("\n");
  }
}

bool SectorDump::WriteRange(D88Image* image, const DumpRange& range) {
  if (json_ != nullptr) {
    json_->BeginObject();
    json_->Key("disk");
    json_->Int(range.disk);
    json_->Key("track");
    json_->Int(range.track);
    json_->Key("records");
    json_->BeginArray();
  } else {
    out_->Format("disk %02x track %02x", static_cast<unsigned>(range.disk),
                 static_cast<unsigned>(range.track));
    if (!range.all) {
      out_->Format(
          range.first == range.last ? ", sector R%02x" : ", sectors R%02x-%02x",
          static_cast<unsigned>(range.first),
          static_cast<unsigned>(range.last));
    }
    out_->Ascii("\n");
  }
  // A disk that cannot be selected leaves present false, and then no record is walked.
  const bool selected = image->SelectDisk(range.disk);
  const bool present = selected && image->IsTrackPresent(range.track);
  int32_t shown = 0;
  const int32_t walked =
      !present
          ? 0
          : image->WalkTrackRecords(
                range.track,
                [&](int32_t index, const TrackRecordPlace& record) {
                  // The callback returns true for every record, so the walk covers the whole track
                  // while only records whose R lies within first to last are written.
                  if (range.all || (record.header.r >= range.first &&
                                    record.header.r <= range.last)) {
                    WriteRecord(image, range.disk, range.track, index, record);
                    ++shown;
                  }
                  return true;
                });
  if (json_ != nullptr) json_->EndArray();
  // The first matching reason is said; in JSON a range whose records were shown gets a null note,
  // so every range object has a "note" key.
  if (!selected) {
    Note("no such disk, or its header cannot be read");
  } else if (!present) {
    Note("the track is absent");
  } else if (walked == 0) {
    Note("the track holds no record that can be read");
  } else if (shown == 0) {
    Note("no record of the track has such a sector number");
  } else if (json_ != nullptr) {
    json_->Key("note");
    json_->Null();
  }
  if (json_ != nullptr) {
    json_->EndObject();
  } else {
    out_->Ascii("\n");
  }
  // A track that is present counts as found even when no record matched the sector numbers.
  return present;
}

void SectorDump::WriteEntry(D88Image* image, const uint8_t* catalogue,
                            int32_t index) {
  CatalogueEntry entry;
  DecodeCatalogueEntry(CatalogueEntryBytes(catalogue, index), &entry);
  if (json_ != nullptr) {
    json_->BeginObject();
    json_->Key("entry");
    json_->Int(index);
    json_->Key("name");
    json_->Cp932String(entry.name);
    json_->Key("records");
    json_->BeginArray();
  } else {
    out_->Format("entry %d ", index);
    out_->Cp932(entry.name, TextOut::Controls::kShownEverywhere);
    out_->Format(": DISK:%02x TRK:%02x SEC:%02x SIZE:%02x\n",
                 static_cast<unsigned>(entry.disk),
                 static_cast<unsigned>(entry.track),
                 static_cast<unsigned>(entry.sector),
                 static_cast<unsigned>(entry.length));
  }
  // The run as extraction reads it: where it stops and why come from the
  // same read.
  const ExtractionPlan plan = PlanEntry(image, entry, run_);
  // Sectors the entry's length covers, rounded up: one byte more than a whole sector gives 2.
  const int32_t sectors =
      (entry.length + kFileSectorSize - 1) / kFileSectorSize;
  RunPosition p = {entry.track, entry.sector};
  const bool selected = SelectEntryDisk(image, entry);
  // Follows the run as a track number split into cylinder track / 2 and head track % 2, and stops
  // at the first sector that cannot be found, cannot be matched to a walked record or is shorter
  // than kFileSectorSize.
  for (int32_t j = 0; selected && j < sectors; ++j) {
    SectorPlace place;
    if (image->LocateSector(p.track, p.track / 2, p.track % 2, p.sector,
                            kFileSizeCode, &place) != LookupEnd::kFound) {
      break;
    }
    // The record the lookup found, by where its data lies.
    bool shown = false;
    image->WalkTrackRecords(
        p.track, [&](int32_t index, const TrackRecordPlace& record) {
          // LocateSector gives where the data lies, so the record is recognised by that offset;
          // returning false ends the walk at the first match.
          if (record.data_offset != place.offset) return true;
          WriteRecord(image, entry.disk, p.track, index, record);
          shown = true;
          return false;
        });
    if (!shown || place.length < kFileSectorSize) break;
    p = NextRunPosition(p);
  }
  if (json_ != nullptr) {
    json_->EndArray();
    json_->Key("stop");
    // A complete run gives "stop": null; otherwise the reason from the same plan.
    if (plan.run.end == RunEnd::kComplete) {
      json_->Null();
    } else {
      json_->String(StopReason(plan.run));
    }
    json_->EndObject();
    return;
  }
  if (plan.run.end != RunEnd::kComplete) {
    out_->Format("the run stops after %d of %d bytes (%s)\n",
                 plan.run.bytes_read, entry.length, StopReason(plan.run));
  }
  out_->Ascii("\n");
}

void SectorDump::WriteRecord(D88Image* image, int32_t disk, int32_t track,
                             int32_t index, const TrackRecordPlace& record) {
  const RecordHeader& h = record.header;
  // got falls below h.length when the image file ends inside the record's data.
  const int32_t got = image->ReadDiskFile(record.data_offset, data_, h.length);
  if (json_ != nullptr) {
    json_->BeginObject();
    // Every header field goes out as an integer key, in this order, before the data.
    const struct {
      const char* key;
      int64_t value;
    } fields[] = {
        {"disk", disk},
        {"track", track},
        {"index", index},
        {"c", h.c},
        {"h", h.h},
        {"r", h.r},
        {"n", h.n},
        {"count", h.count},
        {"density", h.density},
        {"deleted", h.deleted},
        {"status", h.status},
        {"length", h.length},
        {"offset", record.data_offset},
    };
    for (const auto& field : fields) {
      json_->Key(field.key);
      json_->Int(field.value);
    }
    static const char kDigits[] = "0123456789abcdef";
    // Two lowercase hex digits per byte read, so a short read gives a shorter "data" string.
    for (int32_t i = 0; i < got; ++i) {
      hex_[2 * i] = kDigits[data_[i] >> 4];
      hex_[2 * i + 1] = kDigits[data_[i] & 0x0F];
    }
    json_->Key("data");
    json_->String(hex_, static_cast<size_t>(2 * got));
    json_->EndObject();
    return;
  }
  out_->Format(
      "disk %02x track %02x record %d: C%02x H%02x R%02x N%02x, count %d, "
      "density 0x%02x (%s), deleted 0x%02x (%s), status 0x%02x (%s), %d "
      "bytes of data at file offset 0x%08llx\n",
      static_cast<unsigned>(disk), static_cast<unsigned>(track), index, h.c,
      h.h, h.r, h.n, h.count, h.density, DensityName(h.density), h.deleted,
      DeletedMarkName(h.deleted), h.status, StatusName(h.status), h.length,
      static_cast<unsigned long long>(record.data_offset));
  WriteHexLines(data_, got);
  if (got < h.length) {
    out_->Format("(the file ends after %d of its %d bytes)\n", got, h.length);
  }
}

void SectorDump::WriteHexLines(const uint8_t* data, int32_t size) {
  static const char kDigits[] = "0123456789abcdef";
  bool starred = false;
  // Where the text column starts: past a double-byte character that began
  // on the line before.
  int32_t text_from = 0;
  for (int32_t at = 0; at < size; at += kLineBytes) {
    const int32_t count = size - at < kLineBytes ? size - at : kLineBytes;
    // Only a full line identical to the line before is folded; the first line and a short last
    // line always show.
    const bool same =
        at > 0 && count == kLineBytes &&
        std::memcmp(data + at, data + at - kLineBytes, kLineBytes) == 0;
    if (same) {
      if (!starred) out_->Ascii("*\n");
      starred = true;
      // The line shown after a fold starts its text at its own first byte, since the folded line
      // before it was not written.
      text_from = 0;
      continue;
    }
    starred = false;
    // The offset and the bytes, built whole: the dump writes every byte of
    // a track, as fast as a plain hex dump.
    line_size_ = 0;
    const uint32_t offset = static_cast<uint32_t>(at);
    // The offset from the record's start as eight hex digits, high nibble first.
    for (int32_t shift = 28; shift >= 0; shift -= 4) {
      line_[line_size_++] = kDigits[(offset >> shift) & 0x0F];
    }
    line_[line_size_++] = ' ';
    // An extra space splits the 16 bytes into two groups of 8, and missing bytes of a short last
    // line become spaces so the text column lines up.
    for (int32_t i = 0; i < kLineBytes; ++i) {
      if (i == 8) line_[line_size_++] = ' ';
      line_[line_size_++] = ' ';
      line_[line_size_++] = i < count ? kDigits[data[at + i] >> 4] : ' ';
      line_[line_size_++] = i < count ? kDigits[data[at + i] & 0x0F] : ' ';
    }
    std::memcpy(line_ + line_size_, "  |", 3);
    line_size_ += 3;
    text_start_ = line_size_;
    shift_jis_in_line_ = false;
    if (text_from > 0) line_[line_size_++] = '~';
    // A character whose second byte opens the next line shows here.
    text_from =
        WriteTextColumn(data, size, at + text_from, at + count) - (at + count);
    line_[line_size_++] = '|';
    line_[line_size_++] = '\n';
    FlushLine();
  }
  // The closing offset is the data's length, as hexdump -C ends.
  if (size > 0) out_->Format("%08x\n", static_cast<unsigned>(size));
}

void SectorDump::FlushLine() {
  line_[line_size_] = '\0';
  // Without Shift_JIS bytes the line is plain ASCII and goes out whole.
  if (!shift_jis_in_line_) {
    out_->Ascii(line_);
  } else {
    // The text column in one piece, spelled for the stream.
    const char first = line_[text_start_];
    // The byte at text_start_ is briefly replaced by a terminator so the offset and hex part go
    // out as ASCII, then put back so the column goes out through Cp932 for the stream to convert.
    line_[text_start_] = '\0';
    out_->Ascii(line_);
    line_[text_start_] = first;
    out_->Cp932(line_ + text_start_,
                static_cast<size_t>(line_size_ - text_start_),
                TextOut::Controls::kKept);
  }
  line_size_ = 0;
}

int32_t SectorDump::WriteTextColumn(const uint8_t* data, int32_t size,
                                    int32_t from, int32_t to) {
  int32_t i = from;
  while (i < to) {
    if (IsPrintableAscii(data[i])) {
      line_[line_size_++] = static_cast<char>(data[i++]);
      continue;
    }
    // Without shift_jis, used stays 1 and the code point stays 0xFFFD, so every byte outside
    // printable ASCII shows as '.'.
    uint32_t code_point = 0xFFFD;
    const int32_t used =
        shows_shift_jis_ ? port::DecodeCp932(data + i, size - i, &code_point)
                         : 1;
    // Code points below 0xA0, which cover the control characters, show as '.' even when they
    // decode.
    const bool shown = code_point != 0xFFFD && code_point >= 0xA0;
    if (!shown) {
      line_[line_size_++] = '.';
      ++i;
      continue;
    }
    // Its bytes, which the stream spells with the rest of the column.
    std::memcpy(line_ + line_size_, data + i, static_cast<size_t>(used));
    line_size_ += used;
    shift_jis_in_line_ = true;
    i += used;
  }
  return i;
}

}  // namespace d88
