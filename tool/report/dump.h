// SPDX-License-Identifier: MIT

// d88info's view of the bytes: the records of a track, or of an entry's
// run, each with its header and its data in the form of hexdump -C.
//
//   disk 00 track 01 record 0: C00 H01 R01 N03, count 5, density 0x00
//   (double), deleted 0x00 (normal), status 0x00 (ok), 1024 bytes of data at
//   file offset 0x00000b10
//   00000000  48 45 4c 4c 4f 20 20 20  20 00 02 01 08 00 00 00  |HELLO   ....|
//   *
//   00000400
//
// (the header on one line). The lines count from the start of the record's
// data; the file offset of the data is in the header. Lines identical to
// the one before show as one "*". The text column shows printable ASCII and,
// where text is converted for the locale, Shift_JIS characters; every other
// byte as '.'. A double-byte character shows where it starts, and a line
// that begins with its second byte shows '~' there.

#ifndef TOOL_REPORT_DUMP_H_
#define TOOL_REPORT_DUMP_H_

#include <cstdint>

#include "d88/d88image.h"
#include "tool/catalogue/format.h"
#include "tool/text/json_writer.h"
#include "tool/text/text_out.h"

namespace d88 {

// What --dump names: the records of a track, all or those whose sector
// number R lies from first to last.
struct DumpRange {
  int32_t disk;
  int32_t track;
  bool all;
  int32_t first;
  int32_t last;
};

// Reads "DISK:TRACK", "DISK:TRACK:SECTOR" or "DISK:TRACK:FIRST-LAST" into
// *range, each number decimal or hexadecimal after "0x": a disk from 0 to
// 63, a track from 0 to 163, sectors from 0 to 255, first not above last.
// Returns false for anything else.
bool ParseDumpRange(const char* text, DumpRange* range);

// Writes dumps as text or JSON, with room of its own for a record's data
// and an entry's run: about 520 KB. Give it static storage.
class SectorDump {
 public:
  SectorDump() = default;
  SectorDump(const SectorDump&) = delete;
  SectorDump& operator=(const SectorDump&) = delete;

  // Writes to out, as text or, with json, as one JSON document, each range
  // and then each entry: entries are indexes into catalogue (the
  // catalogue's bytes). Text and JSON show the same records; a track that is
  // absent or a disk that cannot be selected is said. The text column shows
  // Shift_JIS characters with shift_jis, ASCII alone without. Returns false
  // when a disk or track named is absent.
  bool Write(D88Image* image, const DumpRange* ranges, int32_t range_count,
             const uint8_t* catalogue, const int32_t* entries,
             int32_t entry_count, bool json, bool shift_jis, TextOut* out);

 private:
  bool WriteRange(D88Image* image, const DumpRange& range);
  void WriteEntry(D88Image* image, const uint8_t* catalogue, int32_t index);
  // Writes one record of the selected disk, its data read from the file.
  void WriteRecord(D88Image* image, int32_t disk, int32_t track, int32_t index,
                   const TrackRecordPlace& record);
  void WriteHexLines(const uint8_t* data, int32_t size);
  // Writes the text column of data[from, to) (data holding size bytes).
  // Returns where the next line's text starts: past to when a double-byte
  // character runs over.
  int32_t WriteTextColumn(const uint8_t* data, int32_t size, int32_t from,
                          int32_t to);
  void Note(const char* text);
  // Writes what line_ holds, and empties it.
  void FlushLine();

  TextOut* out_ = nullptr;
  JsonWriter* json_ = nullptr;
  bool shows_shift_jis_ = false;
  uint8_t data_[65536];
  uint8_t run_[kMaxEntrySectors * kFileSectorSize];
  char hex_[2 * 65536 + 1];
  char line_[128];  // a line of the dump as it is built
  int32_t line_size_ = 0;
  int32_t text_start_ = 0;  // where its text column starts
  bool shift_jis_in_line_ = false;
};

}  // namespace d88

#endif  // TOOL_REPORT_DUMP_H_
