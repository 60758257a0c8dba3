// SPDX-License-Identifier: MIT

// The image files a program is given: opened in order as one image, told
// apart from files that are no D88 image (compressed data, archives, a first
// size field no disk can have), and known by their identities, so that no
// entry's file takes the place of one.

#ifndef TOOL_IMAGE_IMAGE_FILES_H_
#define TOOL_IMAGE_IMAGE_FILES_H_

#include <cstddef>
#include <cstdint>

#include "d88/d88image.h"
#include "port/file.h"
#include "port/status.h"
#include "tool/text/messages.h"

namespace d88 {

// Opens the count files at paths as one image, in order: disks are numbered
// across them. Calls failed(path, status) for each file that cannot be
// opened or read, with the reason. Returns true when every one could be.
template <typename Failed>
bool OpenImages(D88Image* image, char* const* paths, int32_t count,
                Failed failed) {
  bool opened = true;
  for (int32_t i = 0; i < count; ++i) {
    if (i == 0 ? image->Open(paths[i]) : image->AddFile(paths[i])) continue;
    failed(paths[i], image->GetFailure());
    opened = false;
  }
  return opened;
}

// Fills identities, room for kMaxDisks, with those of the count image files
// at paths that are files ("-" for standard input), in order, and returns
// how many it filled: of the first kMaxDisks files, which hold every disk
// read, so that no entry's file replaces one of them.
int32_t GetImageIdentities(char* const* paths, int32_t count,
                           port::FileIdentity* identities);

// What a file given as an image looks like when it is no D88 image.
enum class NotAnImage : uint8_t {
  kNone,  // it may be one
  kGzip,
  kZip,
  k7z,
  kBzip2,
  kXz,
  kSizeBelowHeader,  // its first size field is smaller than a disk header
  kSizePastEnd,      // its first size field reaches past the end of the file
};

// Judges a file by its start: compressed data and archives by their magic
// bytes, then a first header whose size field no disk can have.
NotAnImage CheckImageFile(const FileStart& start);

// Writes into text (room bytes, at least 16) the number of bytes a size
// field says, or, where that number would be negative, the field's bytes as
// hexadecimal ("0xfc87b00d"): no size is negative.
void DescribeSizeField(int32_t size, char* text, size_t room);

// The name of the data a compressed kind holds, e.g. "gzip"; "" otherwise.
const char* CompressedDataName(NotAnImage kind);

// Warns, where the language says so, of each of the count image files
// opened in image (paths in the same order) that looks like no D88 image.
void WarnOfNonImages(const D88Image& image, char* const* paths, int32_t count,
                     const Messages& messages);

}  // namespace d88

#endif  // TOOL_IMAGE_IMAGE_FILES_H_
