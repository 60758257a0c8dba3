// SPDX-License-Identifier: MIT

#include "port/random_access_file.h"

#include <cerrno>
#include <cstring>

#include "port/bytes.h"

namespace port {

namespace {

// Larger than what a pipe holds, so that one read takes whatever the writer
// has put in since the last: reading less than a writer writes at a time
// makes the two wait on each other at every step.
constexpr int32_t kCopyChunk = 1 << 20;

}  // namespace

Status RandomAccessFile::Open(const char* path) {
  Close();
  FileKind kind = FileKind::kPositional;
  const bool standard_input = std::strcmp(path, "-") == 0;
  File opened;
  const Status status = standard_input ? opened.OpenStandardInput(&kind)
                                       : opened.OpenForReading(path, &kind);
  if (!status.ok()) return status;
  switch (kind) {
    case FileKind::kFolder:
      return Status::Own(Operation::kOpen, OwnReason::kIsFolder);
    case FileKind::kDevice:
      return Status::Own(Operation::kOpen, OwnReason::kIsDevice);
    case FileKind::kPositional:
      // Standard input is the caller's to read on: it is copied like a
      // stream, so that no read here moves its position.
      if (!standard_input) {
        file_.Swap(&opened);
        return Status();
      }
      break;
    case FileKind::kStream:
      break;
  }
  const Status made = file_.CreateTemporary();
  if (!made.ok()) return made.As(Operation::kCopy);
  stream_.Swap(&opened);
  is_copy_ = true;
  return Status();
}

void RandomAccessFile::Adopt(File* file) {
  Close();
  file_.Swap(file);
}

void RandomAccessFile::Close() {
  file_.Close();
  stream_.Close();
  is_copy_ = false;
  copied_to_ = 0;
  written_to_ = 0;
}

Status RandomAccessFile::CopyStreamTo(int64_t end) {
  static uint8_t chunk[kCopyChunk];
  while (stream_.IsOpen() && copied_to_ < end) {
    int32_t got = 0;
    const Status read = stream_.ReadSome(chunk, kCopyChunk, &got);
    if (!read.ok()) return read;
    if (got == 0) {
      stream_.Close();
      break;
    }
    // Runs of zeros (most of a sparse image) cost no disk space in the
    // copy: they stay a hole, read back as zeros.
    if (!IsAllZero(chunk, got)) {
      const Status wrote = file_.WriteAllAt(copied_to_, chunk, got);
      if (!wrote.ok()) return wrote.As(Operation::kCopy);
      written_to_ = copied_to_ + got;
    }
    copied_to_ += got;
  }
  return Status();
}

Status RandomAccessFile::ReadAt(int64_t offset, uint8_t* dest, int32_t size,
                                int32_t* got) {
  *got = 0;
  if (!IsOpen() || size == 0) return Status();
  int32_t wanted = size;
  const bool failing = fail_from_ >= 0 && offset + size > fail_from_;
  if (failing) {
    wanted =
        offset < fail_from_ ? static_cast<int32_t>(fail_from_ - offset) : 0;
  }
  Status status;
  if (!is_copy_) {
    status = file_.ReadAt(offset, dest, wanted, got);
  } else {
    status = CopyStreamTo(offset + wanted);
    // What the stream held, whether or not it could all be taken.
    if (offset < copied_to_) {
      if (copied_to_ - offset < wanted) {
        wanted = static_cast<int32_t>(copied_to_ - offset);
      }
      const Status read = file_.ReadAt(offset, dest, wanted, got);
      if (status.ok()) status = read;
      // Zeros taken but never written lie past the copy's own end.
      if (read.ok() && *got < wanted && offset + *got >= written_to_) {
        std::memset(dest + *got, 0, static_cast<size_t>(wanted - *got));
        *got = wanted;
      }
    }
  }
  if (status.ok() && failing) return Status::FromErrno(Operation::kRead, EIO);
  return status;
}

}  // namespace port
