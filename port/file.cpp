// SPDX-License-Identifier: MIT

// The loops every host shares, on top of its own single calls.

#include "port/file.h"

namespace port {

Status File::ReadAt(int64_t offset, uint8_t* dest, int32_t size,
                    int32_t* got) const {
  *got = 0;
  while (*got < size) {
    int32_t part = 0;
    const Status status =
        ReadSomeAt(offset + *got, dest + *got, size - *got, &part);
    if (!status.ok()) return status;
    if (part == 0) break;  // the end of the file
    *got += part;
  }
  return Status();
}

Status File::WriteAll(const uint8_t* data, int32_t size) {
  for (int32_t done = 0; done < size;) {
    int32_t wrote = 0;
    const Status status = WriteSome(data + done, size - done, &wrote);
    if (!status.ok()) return status;
    done += wrote;
  }
  return Status();
}

Status File::WriteAllAt(int64_t offset, const uint8_t* data, int32_t size) {
  for (int32_t done = 0; done < size;) {
    int32_t wrote = 0;
    const Status status =
        WriteSomeAt(offset + done, data + done, size - done, &wrote);
    if (!status.ok()) return status;
    done += wrote;
  }
  return Status();
}

}  // namespace port
