// SPDX-License-Identifier: MIT

#include "port/output_file.h"

#include "port/temporary_file.h"

namespace port {

Status WriteWholeFile(const char* name, const uint8_t* data, int32_t size,
                      Placement placement, FileIdentity* identity) {
  TemporaryFile temporary;
  Status status = temporary.CreateBeside(name);
  if (status.ok()) status = temporary.file()->WriteAll(data, size);
  // A rename keeps the file, and so its identity.
  if (status.ok() && identity != nullptr) {
    status = temporary.file()->GetIdentity(identity);
  }
  if (status.ok()) status = temporary.Close(Sync::kNo);
  if (status.ok()) status = temporary.PutInPlace(name, placement);
  // What is still held is discarded as the temporary file goes.
  return status;
}

}  // namespace port
