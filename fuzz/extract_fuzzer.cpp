// SPDX-License-Identifier: MIT

// Runs the whole catalogue pass on arbitrary bytes taken as one or two image
// files (fuzz/fuzz_input.h), in a private folder, and checks afterwards that it
// wrote nothing but plain files with safe names there, and nothing anywhere
// else in its root; that every entry whose plan is to be written left its file;
// and that the d88info report on the image can be written, its JSON form valid
// JSON.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "d88/d88image.h"
#include "fuzz/fuzz_file.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/image_mutator.h"
#include "fuzz/json_check.h"
#include "fuzz/shapes.h"
#include "tool/catalogue/catalogue.h"
#include "tool/extract/extraction.h"
#include "tool/report/dump.h"
#include "tool/report/json_report.h"
#include "tool/report/report.h"
#include "tool/report/text_report.h"

const bool d88fuzz::kHarnessTakesEdits = false;

namespace {

uint8_t catalogue[d88::kCatalogueSize];
uint8_t entry_data[255 * d88::kFileSectorSize];

// Every entry planned to be written must have its file in the current
// folder.
void CheckVerdictsAgainstFiles(d88::D88Image* image) {
  std::memset(catalogue, 0, sizeof catalogue);
  d88::ReadCatalogue(image, catalogue);
  for (int32_t i = 0; i < d88::kCatalogueEntryCount; ++i) {
    d88::CatalogueEntry entry;
    d88::DecodeCatalogueEntry(d88::CatalogueEntryBytes(catalogue, i), &entry);
    const d88::ExtractionPlan plan = d88::PlanEntry(image, entry, entry_data);
    struct stat info;
    if (plan.action == d88::Action::kWrite && lstat(entry.name, &info) != 0) {
      std::abort();
    }
  }
}

// Writes the JSON report into memory and checks it.
void CheckJsonReport(const d88::ImageReport& report, d88::D88Image* image) {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* memory = open_memstream(&text, &size);
  if (memory == nullptr) std::abort();
  {
    d88::TextOut out(memory);
    d88::WriteJsonReport(report, image, &out);
  }
  if (std::fclose(memory) != 0) std::abort();
  if (!d88fuzz::JsonCheck::IsValid(text, size)) std::abort();
  std::free(text);
}

// Dumps tracks 0 to 2 of disks 0 and 1, and every entry in use, as text
// and as JSON, which must be valid: the walks stay bounded and every byte
// shown is one read from the file.
void CheckDumps(d88::D88Image* image) {
  static d88::SectorDump dump;
  static uint8_t catalogue[d88::kCatalogueSize];
  d88::ReadCatalogue(image, catalogue);
  int32_t entries[d88::kCatalogueEntryCount];
  int32_t entry_count = 0;
  for (int32_t i = 0; i < d88::kCatalogueEntryCount; ++i) {
    if (d88::IsEntryInUse(d88::CatalogueEntryBytes(catalogue, i))) {
      entries[entry_count++] = i;
    }
  }
  d88::DumpRange ranges[6];
  for (int32_t i = 0; i < 6; ++i) ranges[i] = {i / 3, i % 3, true, 0, 255};
  for (const bool json : {false, true}) {
    char* text = nullptr;
    size_t size = 0;
    std::FILE* memory = open_memstream(&text, &size);
    if (memory == nullptr) std::abort();
    {
      d88::TextOut out(memory);
      dump.Write(image, ranges, 6, catalogue, entries, entry_count, json, true,
                 &out);
    }
    if (std::fclose(memory) != 0) std::abort();
    if (json && !d88fuzz::JsonCheck::IsValid(text, size)) std::abort();
    std::free(text);
  }
}

// Checks every name in folder with visit; returns how many there are.
template <typename Visit>
int ForEachName(const std::string& folder, Visit visit) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) std::abort();
  int names = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    ++names;
    visit(name);
  }
  closedir(dir);
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static d88::D88Image* image = new d88::D88Image(new d88::ReaderCache());
  static const std::string root = d88fuzz::PrivateRoot();
  static const std::string work = root + "/work";
  // The fuzzer's own folder, to return to: it reads and writes its corpus
  // by relative paths.
  static char home[4096];
  static const bool ready = [] {
    // The listing is not what is checked here.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return false;
    return getcwd(home, sizeof home) != nullptr &&
           mkdir(work.c_str(), 0755) == 0;
  }();
  if (!ready) std::abort();

  const d88fuzz::FuzzInput input = d88fuzz::FuzzInput::Parse(data, size);
  if (d88fuzz::ShapeCounter* shapes = d88fuzz::ShapeCounter::Get()) {
    shapes->CountRun(input.images);
  }
  const std::vector<std::string> paths = d88fuzz::WriteImages(input, root);
  if (chdir(work.c_str()) != 0) std::abort();
  static d88::TextOut listing(stdout);
  static d88::TextOut message_out(stderr);
  static const d88::Messages messages(&message_out, d88::Language::kEnglish,
                                      "d88extract");
  const bool opened = image->Open(paths[0].c_str()) &&
                      (paths.size() < 2 || image->AddFile(paths[1].c_str()));
  if (opened && image->GetDiskCount() >= 2) {
    static d88::Extractor extractor;
    extractor.ExtractCatalogue(image, d88::ExtractionRequest(),
                               {&listing, &messages});
    CheckVerdictsAgainstFiles(image);
  }
  const char* report_paths[] = {paths[0].c_str(), paths.back().c_str()};
  static d88::ImageReport report;
  static d88::ReportBuilder builder;
  builder.Build(image, {report_paths, static_cast<int32_t>(paths.size()), true},
                &report);
  static d88::TextReport text_report;
  text_report.Write(report, image, d88::Language::kEnglish, &listing);
  if (opened) CheckJsonReport(report, image);
  if (opened && image->GetDiskCount() >= 2) CheckDumps(image);
  std::fflush(stdout);

  const int in_root = ForEachName(root, [&input](const std::string& name) {
    if (!d88fuzz::IsImageName(name, input) && name != "work") std::abort();
  });
  if (in_root != 1 + static_cast<int>(paths.size())) std::abort();
  ForEachName(work, [](const std::string& name) {
    struct stat info;
    if (!d88::IsSafeFileName(name.c_str()) || name.size() > 9 ||
        lstat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size % 1024 != 0) {
      std::abort();
    }
    unlink(name.c_str());
  });
  if (chdir(home) != 0) std::abort();
  return 0;
}
