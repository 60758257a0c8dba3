// SPDX-License-Identifier: MIT

// An image file read at absolute positions: nothing depends on where an
// earlier read left off.

#ifndef PORT_RANDOM_ACCESS_FILE_H_
#define PORT_RANDOM_ACCESS_FILE_H_

#include <cstdint>

#include "port/file.h"
#include "port/status.h"

namespace port {

class RandomAccessFile {
 public:
  RandomAccessFile() = default;
  RandomAccessFile(const RandomAccessFile&) = delete;
  RandomAccessFile& operator=(const RandomAccessFile&) = delete;

  // Closes any earlier file, then opens path (in the form GetArguments
  // gives; "-" is standard input). Input that cannot be read at a position
  // (a pipe, a FIFO) is copied into a temporary file that is gone once
  // closed, only as far as reads reach into it, so that it reads exactly as
  // a file of the same bytes would. A folder or a device (a terminal,
  // /dev/zero) is refused: it holds no image, and a device may never end.
  // Returns the reason, with no file open, when it cannot be opened.
  Status Open(const char* path);

  // Closes any earlier file, then takes over file, open for reading at
  // positions (a regular file), which is left closed.
  void Adopt(File* file);

  void Close();

  bool IsOpen() const { return file_.IsOpen(); }

  // Reads up to size bytes starting offset bytes into the file and sets
  // *got to the number read: fewer than size with success only where the
  // file ends; a failure says why the rest could not be read (for a copied
  // stream, also a failure to copy it). *got is 0 with no file open.
  // Requires offset >= 0, size >= 0.
  Status ReadAt(int64_t offset, uint8_t* dest, int32_t size, int32_t* got);

  // Makes every read that reaches offset or beyond fail with an input/output
  // error, as a failing disk would; -1 turns it off. For tests.
  void FailReadsFromForTesting(int64_t offset) { fail_from_ = offset; }

 private:
  // Copies the stream on until its first copied_to bytes cover end, or it
  // ends.
  Status CopyStreamTo(int64_t end);

  File file_;    // the file itself, or the copy of a stream
  File stream_;  // the stream still being copied; closed at its end
  bool is_copy_ = false;
  int64_t copied_to_ = 0;   // bytes of the stream taken so far
  int64_t written_to_ = 0;  // where the copy's own bytes end; the rest of
                            // what was taken is zeros, not written
  int64_t fail_from_ = -1;
};

}  // namespace port

#endif  // PORT_RANDOM_ACCESS_FILE_H_
