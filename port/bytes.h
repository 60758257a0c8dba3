// SPDX-License-Identifier: MIT

// What every layer asks of a run of bytes.

#ifndef PORT_BYTES_H_
#define PORT_BYTES_H_

#include <cstdint>
#include <cstring>

namespace port {

// True when the size bytes at bytes are all zero: a zero byte followed by
// bytes that each equal the one before them, which memcmp tells fast.
inline bool IsAllZero(const uint8_t* bytes, int32_t size) {
  return size <= 0 ||
         (bytes[0] == 0 &&
          std::memcmp(bytes, bytes + 1, static_cast<size_t>(size - 1)) == 0);
}

}  // namespace port

#endif  // PORT_BYTES_H_
