// SPDX-License-Identifier: MIT

#include "fuzz/fuzz_input.h"

#include <algorithm>
#include <cstring>

#include "d88/format.h"

namespace d88fuzz {

namespace {

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(d88::ReadLe32(p));
}

// Writes the four bytes in the order d88::WriteLe32 gives them, which Le32 reads back, so the size
// fields Frame writes parse again in Parse.
void AppendLe32(Bytes* bytes, uint32_t value) {
  uint8_t encoded[4];
  d88::WriteLe32(encoded, value);
  bytes->insert(bytes->end(), encoded, encoded + 4);
}

// Takes a size field and the bytes it counts from data[*at], as far as
// there are any.
Bytes TakeSized(const uint8_t* data, size_t size, size_t* at) {
  // With fewer than four bytes left, the field is dropped and at moves to the end, so no edits
  // follow; at never exceeds size, so the subtraction cannot wrap.
  if (size - *at < 4) {
    *at = size;
    return Bytes();
  }
  const size_t wanted = Le32(data + *at);
  *at += 4;
  // A size larger than what remains takes only what remains: a field of 100 with 10 bytes left
  // gives 10 bytes and leaves at equal to size.
  const size_t taken = std::min(wanted, size - *at);
  Bytes bytes(data + *at, data + *at + taken);
  *at += taken;
  return bytes;
}

}  // namespace

std::string Edit::Name() const {
  return std::string(reinterpret_cast<const char*>(name),
                     std::min<size_t>(name_size, kEditNameSize));
}

void Edit::SetName(const std::string& text) {
  // Longer names are cut to kEditNameSize, and the rest of name is zeroed, so Frame writes fixed
  // bytes.
  name_size = static_cast<uint8_t>(std::min(text.size(), kEditNameSize));
  std::memset(name, 0, sizeof name);
  std::memcpy(name, text.data(), name_size);
}

FuzzInput FuzzInput::Parse(const uint8_t* data, size_t size) {
  FuzzInput input;
  // Input too short or without the magic is taken whole as one image, with no edits.
  if (size < kFrameMagicSize + 1 ||
      std::memcmp(data, kFrameMagic, kFrameMagicSize) != 0) {
    input.images.emplace_back(data, data + size);
    return input;
  }
  input.framed = true;
  input.flags = data[kFrameMagicSize];
  size_t at = kFrameMagicSize + 1;
  input.images.push_back(TakeSized(data, size, &at));
  if (input.flags & kTwoImages) {
    input.images.push_back(TakeSized(data, size, &at));
  }
  // Edits are fixed-size records; a trailing partial record and any past kMaxEdits are ignored.
  while (size - at >= kEditSize && input.edits.size() < kMaxEdits) {
    const uint8_t* p = data + at;
    Edit edit;
    edit.kind = p[0];
    edit.entry = p[1];
    edit.amount = static_cast<uint16_t>(p[2] | p[3] << 8);
    edit.value = p[4];
    edit.name_size = p[5];
    std::memcpy(edit.name, p + 6, kEditNameSize);
    input.edits.push_back(edit);
    at += kEditSize;
  }
  return input;
}

Bytes FuzzInput::Frame() const {
  Bytes bytes(kFrameMagic, kFrameMagic + kFrameMagicSize);
  const bool two = images.size() >= 2;
  // The two-images flag follows the image count rather than flags, so Parse reads back as many
  // images as are written.
  bytes.push_back(
      static_cast<uint8_t>((flags & ~kTwoImages) | (two ? kTwoImages : 0)));
  for (size_t i = 0; i < images.size() && i < 2; ++i) {
    AppendLe32(&bytes, static_cast<uint32_t>(images[i].size()));
    bytes.insert(bytes.end(), images[i].begin(), images[i].end());
  }
  // With no images a zero size still follows the flags, so Parse reads an empty first image
  // instead of taking edit bytes as a size.
  if (images.empty()) AppendLe32(&bytes, 0);
  for (size_t i = 0; i < edits.size() && i < kMaxEdits; ++i) {
    const Edit& edit = edits[i];
    bytes.push_back(edit.kind);
    bytes.push_back(edit.entry);
    bytes.push_back(static_cast<uint8_t>(edit.amount));
    bytes.push_back(static_cast<uint8_t>(edit.amount >> 8));
    bytes.push_back(edit.value);
    bytes.push_back(edit.name_size);
    bytes.insert(bytes.end(), edit.name, edit.name + kEditNameSize);
  }
  return bytes;
}

}  // namespace d88fuzz
