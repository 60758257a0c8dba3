// SPDX-License-Identifier: MIT

#include "tool/image/image_files.h"

#include <cstdio>
#include <cstring>

namespace d88 {

namespace {

// A file that starts with size bytes of magic is the kind of data they say.
struct Magic {
  // Each row says that a file whose first size bytes equal bytes holds data of this kind; size is
  // given because several magics hold a zero byte, so they cannot be measured as strings.
  NotAnImage kind;
  const char* bytes;
  size_t size;
};

// CheckImageFile tries the rows in order and takes the first that matches; a row is tried only
// when the file has at least its size bytes. Both zip rows give kZip.
constexpr Magic kMagics[] = {
    {NotAnImage::kGzip, "\x1F\x8B", 2},
    {NotAnImage::kZip, "PK\x03\x04", 4},
    {NotAnImage::kZip, "PK\x05\x06", 4},  // an empty archive
    {NotAnImage::k7z, "7z\xBC\xAF\x27\x1C", 6},
    {NotAnImage::kXz,
     "\xFD"
     "7zXZ\x00",
     6},
};

}  // namespace

// Paths whose identity cannot be read are skipped without leaving a gap, so the result can be
// smaller than count. The loop also stops once kMaxDisks identities are found, even if paths
// remain.
int32_t GetImageIdentities(char* const* paths, int32_t count,
                           port::FileIdentity* identities) {
  int32_t found = 0;
  for (int32_t i = 0; i < count && found < kMaxDisks; ++i) {
    port::FileIdentity identity;
    port::Status status;
    // "-" stands for standard input: it is opened only long enough to read its identity, and that
    // File closes at the end of this block.
    if (std::strcmp(paths[i], "-") == 0) {
      port::File input;
      port::FileKind kind;
      status = input.OpenStandardInput(&kind);
      if (status.ok()) status = input.GetIdentity(&identity);
    } else {
      status = port::GetFileIdentity(paths[i], &identity);
    }
    if (status.ok()) identities[found++] = identity;
  }
  return found;
}

// The magic checks come first and need no D88 header. The size-field checks run only when
// has_header says a header was read, so a short file with no magic gives kNone.
NotAnImage CheckImageFile(const FileStart& start) {
  const size_t bytes = static_cast<size_t>(start.bytes);
  for (const Magic& magic : kMagics) {
    if (bytes >= magic.size &&
        std::memcmp(start.head, magic.bytes, magic.size) == 0) {
      return magic.kind;
    }
  }
  // "BZh", a block size from 1 to 9, and the magic of the first block.
  if (bytes >= 10 && std::memcmp(start.head, "BZh", 3) == 0 &&
      start.head[3] >= '1' && start.head[3] <= '9' &&
      std::memcmp(start.head + 4, "\x31\x41\x59\x26\x53\x59", 6) == 0) {
    return NotAnImage::kBzip2;
  }
  if (!start.has_header) return NotAnImage::kNone;
  // A size of 0 is not a disk either, however the reader counts it.
  if (start.first_size < kDiskHeaderSize) return NotAnImage::kSizeBelowHeader;
  if (!start.first_disk_fits) return NotAnImage::kSizePastEnd;
  return NotAnImage::kNone;
}

// A size field of -1 gives "0xffffffff". That is ten characters and a NUL, which fits the 16 bytes
// the header asks for.
void DescribeSizeField(int32_t size, char* text, size_t room) {
  if (size >= 0) {
    std::snprintf(text, room, "%d", size);
  } else {
    std::snprintf(text, room, "0x%08x", static_cast<uint32_t>(size));
  }
}

// Only the five compressed kinds have a name. The three other kinds fall through to "", which
// WarnOfNonImages never passes on because it handles them in their own cases.
const char* CompressedDataName(NotAnImage kind) {
  switch (kind) {
    case NotAnImage::kGzip:
      return "gzip";
    case NotAnImage::kZip:
      return "zip";
    case NotAnImage::k7z:
      return "7z";
    case NotAnImage::kBzip2:
      return "bzip2";
    case NotAnImage::kXz:
      return "xz";
    case NotAnImage::kNone:
    case NotAnImage::kSizeBelowHeader:
    case NotAnImage::kSizePastEnd:
      break;
  }
  return "";
}

void WarnOfNonImages(const D88Image& image, char* const* paths, int32_t count,
                     const Messages& messages) {
  for (int32_t i = 0; i < count; ++i) {
    FileStart start;
    // A file whose start image cannot give is left without a warning.
    if (!image.GetFileStart(i, &start)) continue;
    const MessageArg path = MessageArg::User(paths[i]);
    const NotAnImage kind = CheckImageFile(start);
    char field[16];
    DescribeSizeField(start.first_size, field, sizeof field);
    switch (kind) {
      case NotAnImage::kNone:
        break;
      case NotAnImage::kSizeBelowHeader:
        messages.Say(MessageId::kSizeBelowHeader,
                     {path, MessageArg::Text(field)});
        break;
      case NotAnImage::kSizePastEnd:
        messages.Say(MessageId::kSizePastEnd, {path, MessageArg::Text(field)});
        break;
      // Each compressed kind lands here; its name fills the message's data slot.
      default:
        messages.Say(MessageId::kCompressedImage,
                     {path, MessageArg::Text(CompressedDataName(kind))});
        break;
    }
  }
}

}  // namespace d88
