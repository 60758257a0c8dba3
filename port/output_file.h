// SPDX-License-Identifier: MIT

// Files written whole: under a temporary name first, then put in place, so
// that no reader ever sees a file half written and a failure or an
// interruption leaves an older file of the name as it was.

#ifndef PORT_OUTPUT_FILE_H_
#define PORT_OUTPUT_FILE_H_

#include <cstdint>

#include "port/file.h"
#include "port/status.h"
#include "port/temporary_file.h"

namespace port {

// Writes size bytes from data into a file of the current folder named name
// (a host file name, as text.h's HostFileName spells it), through a
// TemporaryFile beside it, putting it in place as placement says only once
// every byte is written and the file is closed. The data is not synced to
// the disk (Sync::kNo): the file is as safe as any other the system has just
// written. Sets *identity, unless null, to the
// new file's identity. Returns the status of the step that failed; then a
// file already of that name is left as it was and no temporary file
// remains, also when the process is interrupted meanwhile. Requires
// port::SetUpFileWriting to have run.
Status WriteWholeFile(const char* name, const uint8_t* data, int32_t size,
                      Placement placement = Placement::kReplace,
                      FileIdentity* identity = nullptr);

}  // namespace port

#endif  // PORT_OUTPUT_FILE_H_
