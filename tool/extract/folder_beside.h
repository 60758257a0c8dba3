// SPDX-License-Identifier: MIT

// A new folder beside an image file, named after it: where d88extract puts
// the files when it has a console window of its own (started from Explorer,
// or by images dropped on it), so that they never land among other files.

#ifndef TOOL_EXTRACT_FOLDER_BESIDE_H_
#define TOOL_EXTRACT_FOLDER_BESIDE_H_

#include <cstddef>
#include <cstdint>

#include "port/status.h"

namespace d88 {

// How many names MakeFolderBeside tries before it gives up.
constexpr int32_t kMaxFolderTries = 999;

// Fills folder (size bytes) with the number-th name (1 and up) for a folder
// beside the image at image_path: in the image's folder, the image's name
// without its extension, then " (number)" from 2 on. "games/GAME.d88" gives
// "games/GAME", then "games/GAME (2)", ... A name that is only an
// extension (".d88") or has none is kept whole. Returns false when the name
// does not fit.
bool FolderNameBeside(const char* image_path, int32_t number, char* folder,
                      size_t size);

// Makes the first folder of those names that does not exist yet and fills
// folder (size bytes) with its path. Returns success, or why no folder could
// be made: the first failure that is not a name already taken, or the last
// one after kMaxFolderTries names.
port::Status MakeFolderBeside(const char* image_path, char* folder,
                              size_t size);

}  // namespace d88

#endif  // TOOL_EXTRACT_FOLDER_BESIDE_H_
