// SPDX-License-Identifier: MIT

#include "tool/catalogue/track.h"

#include <cstdio>
#include <cstring>

#include "port/check.h"
#include "tool/catalogue/format.h"

namespace d88 {

// The disk is selected once, here, and selected_ keeps whether that worked; track_ starts at -1 so
// that track() names no track before the first Next.
TrackRecords::TrackRecords(D88Image* image, int32_t disk)
    : image_(image),
      selected_(image->SelectDisk(disk)),
      next_(0),
      track_(-1),
      listed_(0) {}

bool TrackRecords::Next() {
  if (!selected_) return false;
  while (next_ < kTrackCount && !image_->IsTrackPresent(next_)) ++next_;
  if (next_ == kTrackCount) return false;
  track_ = next_++;
  // GetTrackSectorIds fills four ID bytes per record into ids_, which has room for one record more
  // than is listed, and its result divided by 4 counts the records read: a track of exactly 256
  // records gives 256, a longer one 257, which more() reads as "there are more".
  listed_ = image_->GetTrackSectorIds(
                track_, ids_, static_cast<int32_t>(sizeof ids_), lengths_) /
            4;
  return true;
}

int32_t TrackRecords::count() const {
  // The 257th record was read only to learn that there are more, so the count listed stops at 256.
  return listed_ < kMaxListedRecords ? listed_ : kMaxListedRecords;
}

TrackRecord TrackRecords::record(int32_t i) const {
  D88_CHECK(i >= 0 && i < count());
  // Each record's ID takes four bytes of ids_, in C, H, R, N order; its data length sits apart in
  // lengths_ at the same index.
  const uint8_t* id = ids_ + 4 * i;
  return {id[0], id[1], id[2], id[3], lengths_[i]};
}

void ReportTrack(D88Image* image, int32_t disk, int32_t track,
                 TrackReport* report) {
  *report = {};
  TrackRecords records(image, disk);
  report->disk_readable = records.disk_readable();
  while (records.Next()) {
    // ReportTrack walks the present tracks until it meets the one asked for; a track the table
    // lacks leaves present false and count 0 from the zeroing above.
    if (records.track() != track) continue;
    report->present = true;
    report->count = records.count();
    report->more = records.more();
    for (int32_t i = 0; i < report->count; ++i) {
      report->records[i] = records.record(i);
    }
    break;
  }
}

void ReportCatalogueTrack(D88Image* image, TrackReport* track) {
  ReportTrack(image, 0, kCatalogueTrack, track);
  // ReportTrack may leave another disk selected, so Disk A is selected again here.
  image->SelectDisk(0);
}

void DescribeRecordRanges(const TrackRecord* records, int32_t count,
                          const char* unit, char* text, size_t room) {
  size_t used = 0;
  text[0] = '\0';
  // Appends like snprintf, keeping what fits.
  const auto append = [&](const char* format, auto... values) {
    // Once the buffer is full every later append is skipped; snprintf has already cut the text and
    // kept its terminator.
    if (used >= room) return;
    const int written =
        std::snprintf(text + used, room - used, format, values...);
    // snprintf returns the length it wanted, not what fit, so used can pass room; the check at the
    // top of append then stops all further writes.
    if (written > 0) used += static_cast<size_t>(written);
  };
  for (int32_t first = 0; first < count;) {
    const TrackRecord& start = records[first];
    // A run is the longest stretch of neighbouring records sharing C, H, N and length: R01, R02,
    // R03 at C00 H01 N3 1024 followed by R04 with N2 give two runs.
    int32_t end = first + 1;
    while (end < count && records[end].c == start.c &&
           records[end].h == start.h && records[end].n == start.n &&
           records[end].length == start.length) {
      ++end;
    }
    append("  C%02x H%02x R", start.c, start.h);
    for (int32_t i = first; i < end;) {
      int32_t last = i;
      // Sector numbers climbing by one within a run collapse into a range, so R01, R02, R03, R07
      // print as "R01-03,07".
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

bool ReadNumber(const char* text, const char* ends, int32_t max, int32_t* value,
                const char** next) {
  int32_t base = 10;
  // After the "0x" or "0X" prefix is skipped, "0x" alone leaves nothing to read and is refused
  // below.
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text += 2;
  }
  int64_t number = 0;
  const char* at = text;
  for (; *at != '\0' && std::strchr(ends, *at) == nullptr; ++at) {
    int32_t digit = -1;
    if (*at >= '0' && *at <= '9') digit = *at - '0';
    if (base == 16 && *at >= 'a' && *at <= 'f') digit = *at - 'a' + 10;
    if (base == 16 && *at >= 'A' && *at <= 'F') digit = *at - 'A' + 10;
    if (digit < 0) return false;
    number = number * base + digit;
    // The check after each digit keeps number far inside int64, since max is an int32 and a digit
    // multiplies by at most 16; with max 255, "300" fails at its third digit.
    if (number > max) return false;
  }
  // Text that starts with a byte of ends has no digit and is refused.
  if (at == text) return false;
  *value = static_cast<int32_t>(number);
  *next = at;
  return true;
}

}  // namespace d88
