// SPDX-License-Identifier: MIT

// Runs the whole put on arbitrary bytes taken as an image: extracts its
// files into a private folder, edits some of them as the input's hash
// decides (bytes changed, cut short, grown, and sometimes a file added with
// --add), puts them back and checks that nothing was written but the image:
// no file left beside it, the folder as the edits left it; that a put that
// did not succeed left the image as it was; and that what a put committed
// extracts again as the folder's files, padded to whole sectors. Syncing to
// disk is off in the fuzzing build.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "d88/d88image.h"
#include "fuzz/fuzz_file.h"
#include "tool/catalogue.h"
#include "tool/messages.h"
#include "tool/put.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Folder = std::map<std::string, Bytes>;

Bytes ReadWhole(const std::string& path) {
  Bytes bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) std::abort();
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  std::fclose(file);
  return bytes;
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) std::abort();
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

Folder ReadFolder(const std::string& folder) {
  Folder files;
  for (const std::string& name : Names(folder)) {
    files[name] = ReadWhole(folder + "/" + name);
  }
  return files;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  d88fuzz::WriteInput(path, bytes.data(), bytes.size());
}

void EmptyFolder(const std::string& folder) {
  for (const std::string& name : Names(folder)) {
    if (unlink((folder + "/" + name).c_str()) != 0) std::abort();
  }
}

// Extracts the image at path into folder, which must be empty.
void Extract(d88::D88Image* image, const std::string& path,
             const std::string& folder, const char* home) {
  if (chdir(folder.c_str()) != 0) std::abort();
  static d88::TextOut listing(stdout);
  static d88::TextOut message_out(stderr);
  static const d88::Messages messages(&message_out, d88::Language::kEnglish,
                                      "d88extract");
  if (image->Open(path.c_str()) && image->GetDiskCount() >= 2) {
    d88::ExtractCatalogue(image, d88::ExtractionRequest(),
                          {&listing, &messages});
  }
  image->Open(nullptr);
  if (chdir(home) != 0) std::abort();
}

uint32_t Hash(const uint8_t* data, size_t size) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return hash;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static d88::D88Image* image = new d88::D88Image(new d88::ReaderCache());
  static const std::string root = d88fuzz::PrivateRoot();
  static const std::string work = root + "/work";
  static const std::string again = root + "/again";
  static char home[4096];
  static const bool ready = [] {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return false;
    return getcwd(home, sizeof home) != nullptr &&
           mkdir(work.c_str(), 0755) == 0 && mkdir(again.c_str(), 0755) == 0;
  }();
  if (!ready) std::abort();

  const std::string path = root + "/image.d88";
  d88fuzz::WriteInput(path, data, size);
  const Bytes original(data, data + size);
  Extract(image, path, work, home);
  const Folder extracted = ReadFolder(work);

  // Edits chosen by the input.
  uint32_t state = Hash(data, size);
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  for (const auto& [name, bytes] : extracted) {
    Bytes changed = bytes;
    switch (next() % 4) {
      case 0:
        continue;
      case 1:
        if (!changed.empty()) changed[next() % changed.size()] ^= 0x5A;
        break;
      case 2:
        if (!changed.empty()) changed.resize(1 + next() % changed.size());
        break;
      case 3:
        changed.resize(changed.size() + 1 + next() % 3000,
                       static_cast<uint8_t>(next()));
        break;
    }
    WriteFile(work + "/" + name, changed);
  }
  const bool add = next() % 4 == 0 && extracted.count("NEW") == 0;
  if (add) WriteFile(work + "/NEW", Bytes(1 + next() % 2500, 0x4E));
  const Folder edited = ReadFolder(work);

  static d88::TextOut out(stdout);
  static d88::TextOut err(stderr);
  static const d88::Messages put_messages(&err, d88::Language::kEnglish,
                                          "d88put");
  char image_path[4096];
  std::snprintf(image_path, sizeof image_path, "%s", path.c_str());
  char* images[] = {image_path};
  d88::PutOptions options = {};
  options.images = images;
  options.image_count = 1;
  options.folder = work.c_str();
  static d88::EditList* edits = new d88::EditList();
  edits->Clear();
  if (add) edits->Add(d88::EditKind::kAdd, "NEW");
  options.edits = edits;
  options.ignore_write_protect = (next() & 1) != 0;
  const int status = d88::RunPut(options, &out, put_messages);
  if (chdir(home) != 0) std::abort();

  // Nothing beside the image, the folder as it was.
  for (const std::string& name : Names(root)) {
    if (name != "image.d88" && name != "work" && name != "again") std::abort();
  }
  if (ReadFolder(work) != edited) std::abort();
  const Bytes after = ReadWhole(path);
  if (status != 0 && after != original) std::abort();
  if (status == 0 && after != original) {
    // Every file extracted now is the folder's, padded to whole sectors.
    Extract(image, path, again, home);
    const Folder now = ReadFolder(again);
    for (const auto& [name, bytes] : now) {
      const auto in_work = edited.find(name);
      if (in_work == edited.end()) std::abort();
      Bytes padded = in_work->second;
      padded.resize((padded.size() + 1023) / 1024 * 1024, 0);
      if (bytes != padded) std::abort();
    }
    for (const auto& [name, bytes] : extracted) {
      if (now.count(name) == 0) std::abort();
    }
    EmptyFolder(again);
  }
  EmptyFolder(work);
  return 0;
}
