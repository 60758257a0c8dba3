// SPDX-License-Identifier: MIT

#include "tool/extract/folder_beside.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "port/file.h"

namespace d88 {

bool FolderNameBeside(const char* image_path, int32_t number, char* folder,
                      size_t size) {
  const size_t length = std::strlen(image_path);
  const size_t name_start =
      static_cast<size_t>(port::LastName(image_path) - image_path);
  // The extension is what follows the name's last '.', unless that '.'
  // starts the name.
  size_t name_end = length;
  // The scan stops before name_start + 1, so a '.' that is the name's first character never
  // counts. For "games/GAME.d88", name_start is 6 and the '.' at 10 gives "games/GAME"; for ".d88"
  // the index 0 is never checked, so the name is kept whole.
  for (size_t at = length; at > name_start + 1; --at) {
    if (image_path[at - 1] == '.') {
      name_end = at - 1;
      break;
    }
  }
  const int kept = static_cast<int>(name_end);
  const int written =
      number <= 1 ? std::snprintf(folder, size, "%.*s", kept, image_path)
                  : std::snprintf(folder, size, "%.*s (%d)", kept, image_path,
                                  static_cast<int>(number));
  // snprintf returns the length it would have written, so a value of size or more means the name
  // was cut short.
  return written >= 0 && static_cast<size_t>(written) < size;
}

port::Status MakeFolderBeside(const char* image_path, char* folder,
                              size_t size) {
  port::Status status;
  // Number 1 gives the plain name; any error other than an existing folder ends the search at
  // once.
  for (int32_t number = 1; number <= kMaxFolderTries; ++number) {
    if (!FolderNameBeside(image_path, number, folder, size)) {
      return port::Status::FromErrno(port::Operation::kMakeFolder,
                                     ENAMETOOLONG);
    }
    status = port::MakeFolder(folder);
    if (!port::IsAlreadyExists(status)) return status;
  }
  return status;
}

}  // namespace d88
