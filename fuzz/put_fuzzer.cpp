// SPDX-License-Identifier: MIT

// Runs the whole put on arbitrary bytes taken as one or two image files
// (fuzz/fuzz_input.h): extracts their files into a private folder, edits
// them, puts them back and checks that nothing was written but the images:
// no file left beside them, the folder as the edits left it; that a put that
// did not succeed left every image as it was; and that what a put committed
// extracts again as the folder's files, padded to whole sectors. A plain
// input's edits follow from its hash (bytes changed, cut short, grown, and
// sometimes a file added with --add); a framed input's are the ones it
// lists. Syncing to disk is off in the fuzzing build.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "d88/d88image.h"
#include "fuzz/fuzz_file.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/image_mutator.h"
#include "fuzz/shapes.h"
#include "tool/catalogue/catalogue.h"
#include "tool/edit/put.h"
#include "tool/extract/extraction.h"
#include "tool/text/messages.h"

const bool d88fuzz::kHarnessTakesEdits = true;

namespace {

using Bytes = std::vector<uint8_t>;
using Folder = std::map<std::string, Bytes>;
using Paths = std::vector<std::string>;

// Ends the run on a broken promise, saying which, so that a crash input
// tells at once what the put did wrong.
[[noreturn]] void Broken(const char* why) {
  std::fprintf(stderr, "put_fuzzer: %s\n", why);
  std::abort();
}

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

// Extracts the images at paths into folder, which must be empty. Fills
// names, when given, with the file name of each catalogue entry.
void Extract(d88::D88Image* image, const Paths& paths,
             const std::string& folder, const char* home,
             std::vector<std::string>* names = nullptr) {
  if (chdir(folder.c_str()) != 0) std::abort();
  static d88::TextOut listing(stdout);
  static d88::TextOut message_out(stderr);
  static const d88::Messages messages(&message_out, d88::Language::kEnglish,
                                      "d88extract");
  if (image->Open(paths[0].c_str()) &&
      (paths.size() < 2 || image->AddFile(paths[1].c_str())) &&
      image->GetDiskCount() >= 2) {
    static d88::Extractor extractor;
    extractor.ExtractCatalogue(image, d88::ExtractionRequest(),
                               {&listing, &messages});
    if (names != nullptr) {
      static uint8_t catalogue[d88::kCatalogueSize];
      d88::ReadCatalogue(image, catalogue);
      for (int32_t i = 0; i < d88::kCatalogueEntryCount; ++i) {
        d88::CatalogueEntry entry;
        d88::DecodeCatalogueEntry(d88::CatalogueEntryBytes(catalogue, i),
                                  &entry);
        names->push_back(entry.name);
      }
    }
  }
  image->Close();
  if (chdir(home) != 0) std::abort();
}

uint32_t Hash(const uint8_t* data, size_t size) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return hash;
}

// What the put is asked to do besides the folder's files, kept for as long
// as the options point at them, and what a put that went through must then
// have done to the names extraction gives.
struct PutArguments {
  std::vector<std::string> added;
  std::vector<std::string> deleted;  // ENTRY
  std::vector<std::string> renamed;  // ENTRY/NEW
  // The names a delete or rename takes away, and each new name with the
  // old one its file comes from ("" where several entries had that name,
  // so that which one's file it is cannot be told).
  std::set<std::string> gone;
  std::map<std::string, std::string> renamed_from;
  // Names several entries had, one of which a rename took away: the file
  // went in under the new name, and the name now gives another entry's
  // bytes, which the folder does not hold.
  std::set<std::string> uncovered;

  void Into(d88::PutOptions* options) {
    static d88::EditList* edits = new d88::EditList();
    edits->Clear();
    for (const std::string& name : added) {
      edits->Add(d88::EditAction::kAdd, name.c_str());
    }
    for (const std::string& entry : deleted) {
      edits->Add(d88::EditAction::kDelete, entry.c_str());
    }
    for (const std::string& edit : renamed) {
      edits->Add(d88::EditAction::kRename, edit.c_str());
    }
    options->edits = edits;
  }
};

// A plain input's edits, chosen by its hash.
void EditByHash(const uint8_t* data, size_t size, const Folder& extracted,
                const std::string& work, PutArguments* arguments,
                d88::PutOptions* options) {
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
  if (add) {
    WriteFile(work + "/NEW", Bytes(1 + next() % 2500, 0x4E));
    arguments->added.push_back("NEW");
  }
  options->ignore_write_protect = (next() & 1) != 0;
}

// True for a name that can only be a file of the folder itself, which the
// harness may create there.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == std::string::npos;
}

// ---- A framed input's edits into the folder and the put's options --------
//
// The one place where the edits a framed input lists become the files the
// put finds and the options it is given. names holds each catalogue entry's
// file name (empty without a catalogue).
void ApplyListedEdits(const d88fuzz::FuzzInput& input,
                      const std::vector<std::string>& names,
                      const Folder& extracted, const std::string& work,
                      PutArguments* arguments, d88::PutOptions* options) {
  using d88fuzz::EditKind;
  Folder files = extracted;
  std::vector<std::string> touched;
  for (const d88fuzz::Edit& edit : input.edits) {
    if (!edit.Known()) continue;
    const EditKind kind = edit.Kind();
    if (kind == EditKind::kChange || kind == EditKind::kGrow ||
        kind == EditKind::kShorten) {
      if (static_cast<size_t>(edit.Entry()) >= names.size()) continue;
      const auto file = files.find(names[static_cast<size_t>(edit.Entry())]);
      if (file == files.end()) continue;
      Bytes& bytes = file->second;
      if (kind == EditKind::kChange && !bytes.empty()) {
        bytes[edit.amount % bytes.size()] ^=
            edit.value != 0 ? edit.value : 0x5A;
      } else if (kind == EditKind::kGrow) {
        bytes.resize(bytes.size() + edit.amount, edit.value);
      } else if (kind == EditKind::kShorten) {
        bytes.resize(bytes.size() -
                     std::min<size_t>(edit.amount, bytes.size()));
      }
      touched.push_back(file->first);
      continue;
    }
    switch (kind) {
      case EditKind::kAdd: {
        // The name as a command line gives it: up to its first zero byte.
        const std::string name = edit.Name().c_str();
        if (IsPlainName(name)) {
          files[name] = Bytes(edit.amount, edit.value);
          touched.push_back(name);
        }
        if (arguments->added.size() < d88fuzz::kMaxEdits) {
          arguments->added.push_back(name);
        }
        break;
      }
      case EditKind::kDelete:
      case EditKind::kRename: {
        const size_t index = static_cast<size_t>(edit.Entry());
        if (index >= names.size()) break;
        const std::string& name = names[index];
        const std::string entry =
            edit.ByName() ? name : "#" + std::to_string(index);
        arguments->gone.insert(name);
        if (kind == EditKind::kDelete) {
          arguments->deleted.push_back(entry);
          break;
        }
        // A new name never holds a slash: the put splits at the last one.
        const std::string new_name = edit.Name().c_str();
        arguments->renamed.push_back(entry + "/" + new_name);
        const bool shared = std::count(names.begin(), names.end(), name) > 1;
        arguments->renamed_from[new_name] = shared ? "" : name;
        if (shared) arguments->uncovered.insert(name);
        break;
      }
      default:
        break;
    }
  }
  for (const std::string& name : touched) {
    WriteFile(work + "/" + name, files[name]);
  }
  options->ignore_write_protect =
      (input.flags & d88fuzz::kIgnoreWriteProtect) != 0;
}

}  // namespace

// One --sector edit of a record chosen by the input's hash, written with -o:
// the images stay as they are, and an output written differs from its image
// only inside that record's data; a refused edit writes no output.
void CheckSectorEdit(d88::D88Image* image, const Paths& paths,
                     const uint8_t* data, size_t size, const std::string& root,
                     const d88::Messages& messages) {
  uint64_t hash = 1469598103934665603u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211u;
  const int32_t disk = static_cast<int32_t>(hash % 2);
  const int32_t track = static_cast<int32_t>((hash >> 1) % 4);
  const int32_t index = static_cast<int32_t>((hash >> 3) % 3);
  const std::string file = root + "/sector.bin";
  WriteFile(file, Bytes((hash >> 5) % 1100, static_cast<uint8_t>(hash >> 16)));
  const std::string argument = std::to_string(disk) + ":" +
                               std::to_string(track) + ":@" +
                               std::to_string(index) + "=" + file;
  d88::SectorEdit edit;
  if (!d88::ParseSectorEdit(argument.c_str(), &edit)) std::abort();
  std::vector<std::string> outputs;
  std::vector<const char*> output_paths;
  char image_paths[2][4096];
  char* images[2];
  for (size_t i = 0; i < paths.size(); ++i) {
    outputs.push_back(root + "/sector-out" + std::to_string(i) + ".d88");
    std::snprintf(image_paths[i], sizeof image_paths[i], "%s",
                  paths[i].c_str());
    images[i] = image_paths[i];
  }
  for (const std::string& output : outputs)
    output_paths.push_back(output.c_str());
  d88::PutOptions options = {};
  options.images = images;
  options.image_count = static_cast<int32_t>(paths.size());
  options.sector_edits = &edit;
  options.sector_edit_count = 1;
  options.pad = (hash >> 24) & 1;
  options.outputs = output_paths.data();
  options.output_count = static_cast<int32_t>(outputs.size());
  options.quiet = true;
  static d88::TextOut out(stdout);
  static d88::Put put;
  const std::vector<Bytes> before = [&] {
    std::vector<Bytes> all;
    for (const std::string& path : paths) all.push_back(ReadWhole(path));
    return all;
  }();
  const int status = d88::ExitStatusOf(put.Run(options, &out, messages));
  // Where the record's data lies, as the reader finds it in the image.
  d88::TrackRecordPlace record = {};
  int32_t file_index = -1;
  bool opened = image->Open(paths[0].c_str()) &&
                (paths.size() < 2 || image->AddFile(paths[1].c_str()));
  if (opened && image->SelectDisk(disk) &&
      image->GetTrackRecords(track, index, &record, 1) == 1) {
    file_index = image->GetDiskFile();
  }
  image->Close();
  for (size_t i = 0; i < paths.size(); ++i) {
    if (ReadWhole(paths[i]) != before[i])
      Broken("--sector -o changed an image");
    struct stat info;
    const bool written = stat(outputs[i].c_str(), &info) == 0;
    if (status != 0 && written) Broken("a refused --sector wrote an output");
    if (status != 0 || !written) continue;
    const Bytes now = ReadWhole(outputs[i]);
    if (now.size() != before[i].size()) Broken("--sector changed a size");
    for (size_t k = 0; k < now.size(); ++k) {
      const bool inside =
          static_cast<int32_t>(i) == file_index &&
          static_cast<int64_t>(k) >= record.data_offset &&
          static_cast<int64_t>(k) < record.data_offset + record.header.length;
      if (now[k] != before[i][k] && !inside) {
        Broken("--sector wrote outside its record");
      }
    }
    unlink(outputs[i].c_str());
  }
  unlink(file.c_str());
}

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

  const d88fuzz::FuzzInput input = d88fuzz::FuzzInput::Parse(data, size);
  d88fuzz::ShapeCounter* shapes = d88fuzz::ShapeCounter::Get();
  if (shapes != nullptr) shapes->CountRun(input.images);
  const Paths paths = d88fuzz::WriteImages(input, root);
  std::vector<std::string> names;
  Extract(image, paths, work, home, input.framed ? &names : nullptr);
  const Folder extracted = ReadFolder(work);

  PutArguments arguments;
  d88::PutOptions options = {};
  if (input.framed) {
    ApplyListedEdits(input, names, extracted, work, &arguments, &options);
  } else {
    EditByHash(data, size, extracted, work, &arguments, &options);
  }
  const Folder edited = ReadFolder(work);

  static d88::TextOut out(stdout);
  static d88::TextOut err(stderr);
  static const d88::Messages put_messages(&err, d88::Language::kEnglish,
                                          "d88put");
  char image_paths[2][4096];
  char* images[2];
  for (size_t i = 0; i < paths.size(); ++i) {
    std::snprintf(image_paths[i], sizeof image_paths[i], "%s",
                  paths[i].c_str());
    images[i] = image_paths[i];
  }
  options.images = images;
  options.image_count = static_cast<int32_t>(paths.size());
  options.folder = work.c_str();
  arguments.Into(&options);
  // What the put says goes into memory only when its shapes are counted.
  char* said = nullptr;
  size_t said_size = 0;
  std::FILE* said_stream =
      shapes != nullptr ? open_memstream(&said, &said_size) : nullptr;
  static d88::Put put;
  int status;
  if (said_stream != nullptr) {
    d88::TextOut said_out(said_stream);
    status = d88::ExitStatusOf(put.Run(options, &said_out, put_messages));
    if (std::fclose(said_stream) != 0) std::abort();
    shapes->CountPutOutput(said, said_size);
    std::free(said);
  } else {
    status = d88::ExitStatusOf(put.Run(options, &out, put_messages));
  }
  if (chdir(home) != 0) std::abort();

  // Nothing beside the images, the folder as it was.
  for (const std::string& name : Names(root)) {
    if (!d88fuzz::IsImageName(name, input) && name != "work" &&
        name != "again") {
      Broken("a file was left beside the images");
    }
  }
  if (ReadFolder(work) != edited) Broken("the folder changed");
  bool changed = false;
  for (size_t i = 0; i < paths.size(); ++i) {
    changed = changed || ReadWhole(paths[i]) != input.images[i];
  }
  if (status != 0 && changed) Broken("a failed put changed an image");
  if (status == 0 && changed) {
    // Every file extracted now is the folder's, padded to whole sectors.
    Extract(image, paths, again, home);
    const Folder now = ReadFolder(again);
    for (const auto& [name, bytes] : now) {
      // A renamed entry's file is the one its old name gave.
      const auto renamed = arguments.renamed_from.find(name);
      const bool is_renamed = renamed != arguments.renamed_from.end();
      const std::string from = is_renamed ? renamed->second : name;
      // One of several of that name, or one whose old name gave no file:
      // which bytes it holds cannot be told from the folder.
      if (is_renamed && (from.empty() || extracted.count(from) == 0)) continue;
      if (!is_renamed && arguments.uncovered.count(name) != 0) continue;
      const auto in_work = edited.find(from);
      if (in_work == edited.end()) Broken("an entry extracts without its file");
      Bytes padded = in_work->second;
      padded.resize((padded.size() + 1023) / 1024 * 1024, 0);
      if (bytes != padded) Broken("a file extracts with other bytes");
    }
    for (const auto& [name, bytes] : extracted) {
      if (now.count(name) == 0 && arguments.gone.count(name) == 0) {
        Broken("a file that was not deleted is gone");
      }
    }
    EmptyFolder(again);
  }
  CheckSectorEdit(image, paths, data, size, root, put_messages);
  EmptyFolder(work);
  return 0;
}
