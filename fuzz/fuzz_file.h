// SPDX-License-Identifier: MIT

// Shared by the fuzz harnesses: each input becomes image files on disk,
// since the reader works on files.

#ifndef FUZZ_FUZZ_FILE_H_
#define FUZZ_FUZZ_FILE_H_

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"

namespace d88fuzz {

// A private folder for this fuzzing process, made on first use and removed
// when the process exits. Kept in a plain array, which outlives the exit
// handlers.
inline const char* PrivateRoot() {
  static char root[] = "/tmp/d88fuzz-XXXXXX";
  static const bool made = [] {
    if (mkdtemp(root) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(root, ignored);
    });
    return true;
  }();
  (void)made;
  return root;
}

// Writes data to path; aborts when it cannot, since the run would mean
// nothing.
inline void WriteInput(const std::string& path, const uint8_t* data,
                       size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  if (std::fclose(file) != 0) std::abort();
}

// Writes the input's image files into root: image.d88, and image-b.d88 for a
// second one, which goes when an input has none. Returns their paths, in
// order.
inline std::vector<std::string> WriteImages(const FuzzInput& input,
                                            const std::string& root) {
  static const char* const kNames[] = {"/image.d88", "/image-b.d88"};
  std::vector<std::string> paths;
  for (size_t i = 0; i < input.images.size() && i < 2; ++i) {
    paths.push_back(root + kNames[i]);
    WriteInput(paths.back(), input.images[i].data(), input.images[i].size());
  }
  if (paths.size() < 2) unlink((root + kNames[1]).c_str());
  return paths;
}

// True for the names WriteImages gives the input's image files.
inline bool IsImageName(const std::string& name, const FuzzInput& input) {
  return name == "image.d88" ||
         (input.images.size() > 1 && name == "image-b.d88");
}

}  // namespace d88fuzz

#endif  // FUZZ_FUZZ_FILE_H_
