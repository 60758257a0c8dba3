// SPDX-License-Identifier: MIT

// Extracting the files of the catalogue: the one place where what happens
// to a file is decided, for d88extract, d88info and the edit engine.

#ifndef TOOL_EXTRACT_EXTRACTION_H_
#define TOOL_EXTRACT_EXTRACTION_H_

#include <cstdint>

#include "d88/d88image.h"
#include "port/file.h"
#include "port/status.h"
#include "port/text.h"
#include "tool/catalogue/catalogue.h"
#include "tool/catalogue/check.h"
#include "tool/catalogue/format.h"
#include "tool/catalogue/selection.h"
#include "tool/text/messages.h"
#include "tool/text/text_out.h"

namespace d88 {

// What the extraction does with a file.
enum class Action {
  kNone,        // the run asks for nothing: no file, nothing to say
  kUnreadable,  // nothing of the run could be read: no file, and a message
  kRefuseName,  // the name cannot be used here: no file, and a message
  kWrite,       // the file is written; if the run stopped early, a message
                // follows
};

// The one place where what happens to a file is decided: d88extract carries
// plans out, d88info shows them.
struct ExtractionPlan {
  RunOutcome run;
  Action action;

  // A file written from a run that stopped early, padded with zeros.
  bool partial() const {
    return action == Action::kWrite && run.end != RunEnd::kComplete;
  }
};

// Reads total bytes as a run from (track, c, h, r, n) on the selected disk
// into buffer, as ReadRun does, and plans the file called name. Requires
// room for total bytes in buffer.
ExtractionPlan PlanRun(D88Image* image, const char* name, int32_t track,
                       int32_t c, int32_t h, int32_t r, int32_t n,
                       uint8_t* buffer, int32_t total);

// Selects the entry's disk and plans its file, reading its run into buffer.
// Requires room for entry.length bytes in buffer.
ExtractionPlan PlanEntry(D88Image* image, const CatalogueEntry& entry,
                         uint8_t* buffer);

// Where extraction writes: the listing (or the entries' bytes), and
// messages about what was lost. Each message goes out after the listing so
// far, so that lines stay in order on a shared terminal.
struct ExtractionOutput {
  TextOut* listing;
  const Messages* messages;
};

enum class ExtractResult {
  kNothing,        // the run asked for nothing
  kWritten,        // the file holds the whole run
  kWrittenPartly,  // the file is written, zero-filled where the run stopped;
                   // reported
  kUnreadable,     // reported; no file was touched
  kRefusedName,    // reported; no file was touched
  kWriteFailed,    // reported; an earlier file of the name is intact
  kKept,           // reported: a file of the name was there before the run
  kRefusedImage,   // reported: the file is one of the images being read
  kCollided,       // written over the file of an earlier entry whose name
                   // differs but gives the same file here; reported
  kRefused,        // not attempted: skip and length do not fit the
                   // extraction buffer, or are negative
};

// What a run does with the entries it chooses.
enum class Mode : uint8_t {
  kExtract,   // writes their files into the current folder
  kTest,      // reads and checks them as kExtract would, writing nothing
  kToOutput,  // writes their bytes to the listing's stream, in catalogue
              // order, and lists nothing
};

struct ExtractionRequest {
  Mode mode = Mode::kExtract;
  bool list = true;  // write the listing (never with kToOutput)
  // A file that was there before the run is never replaced.
  bool keep_old_files = false;
  const Selection* selection = nullptr;  // null: every entry, empty ones too
  // The files being read, which no entry's file may replace.
  const port::FileIdentity* images = nullptr;
  int32_t image_count = 0;
  // The image files as given, for what is said of a catalogue that cannot
  // be read or is none (tool/catalogue/check.h); null: nothing is said.
  const char* const* paths = nullptr;
};

// The files a run has written (or, testing, would have written), so that an
// entry whose file is one of them replaces it as the run's own, and says so
// when the two names differ.
class RunFiles {
 public:
  struct File {
    CatalogueEntry entry;
    int32_t index;  // in the catalogue
    char host_name[port::kMaxHostFileName];
    port::FileIdentity identity;
  };

  // The latest file of the run with this identity, or named host_name as
  // the host names files; null when there is none.
  const File* Find(const port::FileIdentity& identity) const;
  const File* Find(const char* host_name) const;

  void Add(const CatalogueEntry& entry, int32_t index, const char* host_name,
           const port::FileIdentity& identity);

  // Forgets every file, for a new run.
  void Clear() { count_ = 0; }

 private:
  File files_[kCatalogueEntryCount] = {};
  int32_t count_ = 0;
};

// Where the file of an entry goes in the current folder, and what stands
// there already.
struct FileTarget {
  char host_name[port::kMaxHostFileName];
  bool exists;    // a file of that name is there
  bool is_image;  // and it is one of request's images: never replaced
  // The run's own file there, written for an earlier entry (in kTest, the
  // one that would have been, found by name); null when there is none.
  const RunFiles::File* earlier;
};

// Fills target for entry, whose name must be one its plan found fit for this
// host, as request runs with the files written so far.
void FindFileTarget(const CatalogueEntry& entry,
                    const ExtractionRequest& request, const RunFiles& files,
                    FileTarget* target);

// Carries out plan for entry index (its bytes are entry.length bytes at
// data) as request says: writes it into the current folder, or checks that
// it could be written, and reports what was lost or refused. files holds
// the run's earlier files and receives this one; if failure is not null, it
// receives why a write failed.
ExtractResult CarryOut(const ExtractionPlan& plan, const CatalogueEntry& entry,
                       int32_t index, const uint8_t* data,
                       const ExtractionRequest& request,
                       const ExtractionOutput& out, RunFiles* files,
                       port::Status* failure = nullptr);

// The most bytes ExtractFile reads for one file: skip + length.
constexpr int32_t kExtractionBufferSize = 400 * kFileSectorSize;

// Reads skip + length bytes as a run from (track, c, h, r, n) on the selected
// disk and writes the length bytes from skip on into a file called name in
// the current directory. Bytes the run did not read are zero. What was lost
// is reported to out.messages. Refuses, reading nothing, a negative skip or
// length or a skip + length above kExtractionBufferSize.
ExtractResult ExtractFile(D88Image* image, const ExtractionOutput& out,
                          const char* name, int32_t track, int32_t c, int32_t h,
                          int32_t r, int32_t n, int32_t skip, int32_t length);

// Lists the catalogue and extracts its files, with room of its own: the
// catalogue, the run being read, the files written so far and the judge of
// what track 1 holds. About 440 KB: give it static storage.
class Extractor {
 public:
  Extractor() = default;
  Extractor(const Extractor&) = delete;
  Extractor& operator=(const Extractor&) = delete;

  // Lists the catalogue entries of the open image that request chooses to
  // out.listing and extracts each one whose sectors can be read, as request
  // says. Returns false when something was lost or refused: the catalogue
  // or a file could not be read whole, a name was refused, a file could not
  // be written, was kept or would have replaced an image, one file served
  // two names, or an --only pattern matched no entry. Requires an image with
  // at least two disks.
  bool ExtractCatalogue(D88Image* image, const ExtractionRequest& request,
                        const ExtractionOutput& out);

 private:
  uint8_t catalogue_[kCatalogueSize];
  uint8_t run_[kExtractionBufferSize];
  RunFiles files_;
  CatalogueChecker checker_;
  CatalogueCheck check_;
};

}  // namespace d88

#endif  // TOOL_EXTRACT_EXTRACTION_H_
