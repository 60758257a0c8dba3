// SPDX-License-Identifier: MIT

// What one fuzz input says: the image files a harness reads and, for the put
// harness, the edits made to the extracted files before they go back.
//
// A plain input is one image file, as it always was. A framed input begins
// with an eight-byte magic that no image's disk name holds by accident, and
// is laid out as
//
//   0    8 bytes   "D88FUZZ" and 0x01
//   8    1 byte    flags: kTwoImages, kIgnoreWriteProtect
//   9    4 bytes   size of the first image file, little-endian
//   13             its bytes
//                  with kTwoImages: 4 bytes of size and the second file
//   then           the edits, kEditSize bytes each, up to kMaxEdits
//
// A size larger than what follows takes what follows, and a partial edit
// at the end is ignored, so that byte-level mutations of a framed input
// still frame it.
//
//   edit, 16 bytes:
//     0   kind (EditKind), with kByName set for an entry named rather than
//         numbered (delete, rename); other kinds do nothing
//     1   the entry's index in the catalogue, taken modulo 118
//     2   amount, little-endian: change, the byte's position (modulo the
//         file's size); grow, the bytes added; shorten, the bytes taken off
//         the end; add, the new file's size
//     4   value: change, the mask the byte is XORed with (0 means 0x5A);
//         grow and add, the bytes' value
//     5   name length, up to 10
//     6   name, 10 bytes: add, the new file's name; rename, the new name

#ifndef FUZZ_FUZZ_INPUT_H_
#define FUZZ_FUZZ_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tool/catalogue/format.h"

namespace d88fuzz {

using Bytes = std::vector<uint8_t>;

constexpr char kFrameMagic[] = "D88FUZZ\x01";
constexpr size_t kFrameMagicSize = 8;

// Flags of a framed input.
constexpr uint8_t kTwoImages = 0x01;
constexpr uint8_t kIgnoreWriteProtect = 0x02;

enum class EditKind : uint8_t {
  kChange,
  kGrow,
  kShorten,
  kAdd,
  kDelete,
  kRename,
};
constexpr int kEditKinds = 6;
constexpr uint8_t kByName = 0x80;

constexpr size_t kEditSize = 16;
constexpr size_t kEditNameSize = 10;
constexpr size_t kMaxEdits = 32;
constexpr int kCatalogueEntries = d88::kCatalogueEntryCount;

struct Edit {
  uint8_t kind = 0;  // an EditKind, maybe with kByName
  uint8_t entry = 0;
  uint16_t amount = 0;
  uint8_t value = 0;
  uint8_t name_size = 0;
  uint8_t name[kEditNameSize] = {};

  // False for a kind byte that names no edit.
  bool Known() const { return (kind & ~kByName) < kEditKinds; }
  EditKind Kind() const { return static_cast<EditKind>(kind & ~kByName); }
  bool ByName() const { return (kind & kByName) != 0; }
  int Entry() const { return entry % kCatalogueEntries; }
  // The name's bytes, at most kEditNameSize.
  std::string Name() const;
  void SetName(const std::string& text);
};

struct FuzzInput {
  bool framed = false;
  uint8_t flags = 0;
  std::vector<Bytes> images;  // one, or two with kTwoImages
  std::vector<Edit> edits;

  // Reads an input: framed when it starts with the magic, else one plain
  // image file holding every byte.
  static FuzzInput Parse(const uint8_t* data, size_t size);

  // The framed bytes of this input, whatever it was read from.
  Bytes Frame() const;
};

}  // namespace d88fuzz

#endif  // FUZZ_FUZZ_INPUT_H_
