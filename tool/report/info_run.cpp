// SPDX-License-Identifier: MIT

#include "tool/report/info_run.h"

#include "d88/d88image.h"
#include "port/file.h"
#include "port/text.h"
#include "tool/catalogue/check.h"
#include "tool/edit/names.h"
#include "tool/image/image_files.h"
#include "tool/report/json_report.h"
#include "tool/report/report.h"
#include "tool/report/text_report.h"

namespace d88 {

namespace {

// One run. The reader's cache and the report are large: give it static
// storage.
class Info {
 public:
  Info() : image_(&cache_) {}
  Info(const Info&) = delete;
  Info& operator=(const Info&) = delete;

  int Run(const InfoOptions& options, Program* program);

 private:
  // Writes the records options names instead of the report.
  int Dump(const InfoOptions& options, Program* program);

  ReaderCache cache_;
  D88Image image_;
  ReportBuilder builder_;
  ImageReport report_;
  TextReport text_;
  SectorDump dump_;
  uint8_t catalogue_[kCatalogueSize];
  int32_t entries_[kCatalogueEntryCount];
  port::FileIdentity identities_[kMaxDisks];
};

int Info::Run(const InfoOptions& options, Program* program) {
  const Messages& messages = program->messages;
  const bool opened = OpenImages(
      &image_, options.images, options.image_count,
      [&](const char* path, const port::Status& why) {
        messages.Say(MessageId::kInfoCannotOpen,
                     {MessageArg::User(path), MessageArg::Operation(why),
                      MessageArg::Reason(why)});
      });
  if (!opened) return 1;
  if (options.dump_count > 0 || options.dump_entry_count > 0) {
    return Dump(options, program);
  }
  ReportRequest request = {options.images, options.image_count, options.tracks};
  request.images = identities_;
  request.image_count =
      GetImageIdentities(options.images, options.image_count, identities_);
  builder_.Build(&image_, request, &report_);
  if (options.json) {
    WriteJsonReport(report_, &image_, &program->out);
  } else {
    // Japanese where the messages are; English in the C locale, whose
    // messages keep to what they always were.
    const Language words = messages.language() == Language::kJapanese
                               ? Language::kJapanese
                               : Language::kEnglish;
    text_.Write(report_, &image_, words, &program->out);
  }
  const bool written = program->FinishOutput();
  // The report says what track 1 of Disk A holds; where the catalogue seems
  // to be instead is for the user to act on.
  if (report_.has_catalogue) {
    SayWrongOrder(report_.check, options.images, messages);
  }
  return written ? 0 : 2;
}

int Info::Dump(const InfoOptions& options, Program* program) {
  const Messages& messages = program->messages;
  int32_t entry_count = 0;
  if (options.dump_entry_count > 0) {
    ReadCatalogue(&image_, catalogue_);
    // Each entry once, in catalogue order.
    bool chosen[kCatalogueEntryCount] = {};
    for (int32_t i = 0; i < options.dump_entry_count; ++i) {
      int32_t matches[kCatalogueEntryCount];
      int32_t count = 0;
      if (FindEntries(options.dump_entries[i], catalogue_, matches, &count) !=
              EntryLookup::kFound ||
          count == 0) {
        messages.Say(MessageId::kInfoNoEntry,
                     {MessageArg::User(options.dump_entries[i])});
        return 1;
      }
      for (int32_t m = 0; m < count; ++m) chosen[matches[m]] = true;
    }
    for (int32_t i = 0; i < kCatalogueEntryCount; ++i) {
      if (chosen[i]) entries_[entry_count++] = i;
    }
  }
  const bool shift_jis =
      port::ConvertsText() || messages.language() == Language::kJapanese;
  dump_.Write(&image_, options.dumps, options.dump_count, catalogue_, entries_,
              entry_count, options.json, shift_jis, &program->out);
  return program->FinishOutput() ? 0 : 2;
}

}  // namespace

int RunInfo(const InfoOptions& options, Program* program) {
  static Info info;
  return info.Run(options, program);
}

}  // namespace d88
