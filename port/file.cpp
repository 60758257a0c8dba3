// SPDX-License-Identifier: MIT

// The loops every host shares, on top of its own single calls.

#include "port/file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace port {

const char* LastName(const char* path) {
  const char* name = path;
  for (const char* at = path; *at != '\0'; ++at) {
    if (IsPathSeparator(*at)) name = at + 1;
  }
  return name;
}

// Calls ReadSomeAt until size bytes have come, each time at offset + *got into dest + *got. For
// example, size 100 read as 60 then 40 ends with *got 100. A part of 0 stops the loop with *got
// short and success. Size 0 returns at once without calling ReadSomeAt, which requires size > 0.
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

// Ends only because WriteSome reports *wrote > 0 on every success. A failure returns at once,
// leaving an unknown number of bytes written before it.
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

// The folder case is settled here for every host, before the host's own check on the owner and the
// folder.
Status CheckReplaceable(const char* path) {
  FileInfo info;
  const Status status = GetFileInfo(path, &info);
  if (!status.ok()) return status;
  if (info.kind == FileKind::kFolder) {
    return Status::Own(Operation::kRename, OwnReason::kIsFolder);
  }
  return internal::CheckOwnerMayReplace(path, info);
}

// The variable must start with point followed at once by ':'. For point "rename", "rename:/tmp/f"
// makes "/tmp/f", while "renamed:x" is refused at pause[6]. If the flag file already exists,
// CreateNew fails and nothing waits. The flag is checked every 10 ms, 6000 times at most.
void PauseForTesting(const char* point) {
  const char* pause = std::getenv("D88_TEST_PAUSE");
  const size_t length = std::strlen(point);
  if (pause == nullptr || std::strncmp(pause, point, length) != 0 ||
      pause[length] != ':') {
    return;
  }
  const char* flag = pause + length + 1;
  File file;
  if (!file.CreateNew(flag).ok()) return;
  char number[16];
  const int size = std::snprintf(number, sizeof number, "%lu",
                                 static_cast<unsigned long>(ProcessNumber()));
  (void)file.WriteAll(reinterpret_cast<const uint8_t*>(number), size);
  file.Close();
  FileInfo info;
  for (int32_t waited = 0; waited < 60000 && GetFileInfo(flag, &info).ok();
       waited += 10) {
    Wait(10);
  }
}

}  // namespace port
