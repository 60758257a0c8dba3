// SPDX-License-Identifier: MIT

#include "port/output_file.h"

#include <cstdio>

#include "port/file.h"

namespace port {

Status WriteWholeFile(const char* name, const uint8_t* data, int32_t size,
                      Placement placement, FileIdentity* identity) {
  // Longer than any entry name can be, so it never stands for an entry.
  static uint32_t sequence = 0;
  char temp_name[64];
  File file;
  Status status = Status::Own(Operation::kCreate, OwnReason::kNoTemporaryName);
  // Created and named for removal with no interruption between the two.
  HoldInterruptions(true);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::snprintf(temp_name, sizeof temp_name, ".d88extract-%lu-%lu.tmp",
                  static_cast<unsigned long>(ProcessNumber()),
                  static_cast<unsigned long>(sequence++));
    status = file.CreateNew(temp_name);
    if (!IsAlreadyExists(status)) break;
  }
  if (status.ok()) RemoveOnInterrupt(0, temp_name);
  HoldInterruptions(false);
  if (!status.ok()) return status;
  status = file.WriteAll(data, size);
  // A rename keeps the file, and so its identity.
  if (status.ok() && identity != nullptr) status = file.GetIdentity(identity);
  const Status closed = file.Close();
  if (status.ok()) status = closed;
  if (status.ok()) {
    status = placement == Placement::kReplace
                 ? RenameReplacing(temp_name, name)
                 : RenameWithoutReplacing(temp_name, name);
  }
  // Removed before it is forgotten: an interruption in between finds it
  // gone, never left behind.
  if (!status.ok()) RemoveFile(temp_name);
  RemoveOnInterrupt(0, nullptr);
  return status;
}

}  // namespace port
