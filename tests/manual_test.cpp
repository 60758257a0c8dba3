// SPDX-License-Identifier: MIT

// The manual pages against the programs: every option that a program's
// --help names is in its page, and every message in each of its forms, so
// that the two cannot drift apart.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "port/text.h"
#include "tests/test_support.h"
#include "tool/edit/put_report.h"
#include "tool/text/messages.h"

namespace d88test {
namespace {

// The page's text with roff's escapes for a hyphen and for fonts taken out.
std::string PageText(const std::string& program) {
  // The page is read from the build's manual directory as PROGRAM.1, with its roff source
  // unchanged, so the escapes must be taken out before words are compared with --help.
  const std::string page =
      ReadText(std::string(D88_MANUAL_DIR) + "/" + program + ".1");
  std::string text;
  for (size_t i = 0; i < page.size(); ++i) {
    // Only the backslash is dropped here; the hyphen is copied on the next pass, so "\-o" becomes
    // "-o" and matches the option as --help prints it.
    if (page[i] == '\\' && i + 1 < page.size() && page[i + 1] == '-') {
      continue;  // "\-" is a plain hyphen
    }
    // i += 2 plus the loop's ++i skips all three bytes, which handles only one-letter font names;
    // the i + 2 bound makes sure the font letter is there before it is skipped.
    if (page[i] == '\\' && i + 2 < page.size() && page[i + 1] == 'f') {
      i += 2;  // "\fB", "\fR", "\fI"
      continue;
    }
    text += page[i];
  }
  return text;
}

bool IsWordByte(char ch) {
  // The cast keeps bytes above 0x7F, such as code page 932 text in a page, from reaching isalnum
  // as negative values; the hyphen counts so that "-o" inside "--output" is not a whole word.
  return std::isalnum(static_cast<unsigned char>(ch)) || ch == '-';
}

// True when text holds word with no word byte right before or after it.
bool HasWord(const std::string& text, const std::string& word) {
  // The search restarts one byte after each hit, so a later, properly bounded occurrence is still
  // found. For example, "-o" in "--output -o" first hits at 1, which is rejected because '-' comes
  // before it, then hits at 9 and passes.
  for (size_t at = 0; (at = text.find(word, at)) != std::string::npos; ++at) {
    const size_t end = at + word.size();
    if ((at == 0 || !IsWordByte(text[at - 1])) &&
        (end == text.size() || !IsWordByte(text[end]))) {
      return true;
    }
  }
  return false;
}

TEST(ManualTest, EveryOptionOfHelpIsInThePage) {
  for (const std::string program :
       {"d88extract", "d88info", "d88put", "d88new"}) {
    SCOPED_TRACE(program);
    TempDir dir;
    // Each program runs with --help in a fresh temporary directory, and the test needs exit status
    // 0 before its output is used.
    const RunResult help = RunTool(program, {"--help"}, dir.path());
    ASSERT_EQ(help.status, 0);
    const std::string page = PageText(program);
    // An empty page stops this program's check here instead of failing once for every option.
    ASSERT_FALSE(page.empty());
    int options = 0;
    // Options are the words of --help that start with "-" and a letter or
    // a second "-".
    for (size_t at = 0; (at = help.out.find('-', at)) != std::string::npos;) {
      // A dash starts an option only at the start, or after a space, '[' or newline, so hyphens
      // inside words such as "read-only" are not taken as options.
      const bool starts_word = at == 0 || help.out[at - 1] == ' ' ||
                               help.out[at - 1] == '[' ||
                               help.out[at - 1] == '\n';
      // The word runs over letters, digits and further dashes, so "[--output=FILE]" yields
      // "--output": '=' ends it.
      size_t end = at + 1;
      while (end < help.out.size() && IsWordByte(help.out[end])) ++end;
      const std::string word = help.out.substr(at, end - at);
      // The scan resumes after the whole word, so the second dash of "--output" is not tried as an
      // option of its own.
      at = end;
      // A lone "-" (as in "-o -") and the bare "--" separator are not options and are not counted.
      if (!starts_word || word.size() < 2 || word == "--") continue;
      ++options;
      EXPECT_TRUE(HasWord(page, word)) << word;
    }
    // A floor of three catches a --help whose options this scan fails to find at all, which would
    // otherwise pass with no checks.
    EXPECT_GE(options, 3);
  }
}

TEST(ManualTest, EveryKeyAndReasonCodeOfThePutReportIsInThePage) {
  const std::string page = PageText("d88put");
  int32_t i = 0;
  // ReportKeyAt returns nullptr past the last key, which ends the loop; i is left as the number of
  // keys checked.
  for (; d88::ReportKeyAt(i) != nullptr; ++i) {
    EXPECT_TRUE(HasWord(page, d88::ReportKeyAt(i))) << d88::ReportKeyAt(i);
  }
  // At least one key is required, so an empty table cannot pass unchecked.
  EXPECT_GT(i, 0);
  // A reason code must begin a line and be followed by a space, so a code that only appears inside
  // prose does not count.
  for (i = 0; d88::ReasonCodeAt(i) != nullptr; ++i) {
    // A code stands at the start of a line of the list.
    EXPECT_NE(page.find(std::string("\n") + d88::ReasonCodeAt(i) + " "),
              std::string::npos)
        << d88::ReasonCodeAt(i);
  }
  EXPECT_GT(i, 0);
}

// The pages that list message id: a message a program can say is in its
// page. A new message gets a case here, or the build warns.
std::vector<std::string> PagesOf(d88::MessageId id) {
  using d88::MessageId;
  // The switch has no default, so every enumerator must be listed; a message with no case falls to
  // the empty list at the end, which the message test then reports.
  switch (id) {
    case MessageId::kUnknownOption:
    case MessageId::kUnexpectedValue:
    case MessageId::kCannotWriteOutput:
    case MessageId::kLocaleNotLoaded:
      return {"d88extract", "d88info", "d88put", "d88new"};
    case MessageId::kMissingValue:  // d88info's options take no value
      return {"d88extract", "d88put", "d88new"};
    case MessageId::kTooManyPatterns:
      return {"d88extract", "d88put"};
    case MessageId::kConflictingOptions:
    case MessageId::kCompressedImage:
    case MessageId::kSizeBelowHeader:
    case MessageId::kSizePastEnd:
    case MessageId::kExtractUsage:
    case MessageId::kExtractUsageLine:
    case MessageId::kCannotOpen:
    case MessageId::kCannotOpenOneOf:
    case MessageId::kTwoDisks:
    case MessageId::kCannotEnterFolder:
    case MessageId::kCannotMakeFolder:
    case MessageId::kCatalogueUnreadable:
    case MessageId::kFileUnreadable:
    case MessageId::kFilePartial:
    case MessageId::kNameRefused:
    case MessageId::kWriteFailed:
    case MessageId::kKeptOldFile:
    case MessageId::kNameCollision:
    case MessageId::kReplacesImage:
      return {"d88extract"};
    case MessageId::kInfoUsage:
    case MessageId::kInfoCannotOpen:
    case MessageId::kInfoBadDump:
    case MessageId::kInfoNoEntry:
      return {"d88info"};
    case MessageId::kPutUsage:
    case MessageId::kPutCannotOpen:
    case MessageId::kPutNotAFile:
    case MessageId::kPutReadOnly:
    case MessageId::kPutCannotWriteBack:
    case MessageId::kPutSameImage:
    case MessageId::kPutTwoDisks:
    case MessageId::kPutNoCatalogue:
    case MessageId::kPutSharedRecords:
    case MessageId::kPutPastDisk:
    case MessageId::kPutPastFile:
    case MessageId::kPutIntoHeader:
    case MessageId::kPutCannotRead:
    case MessageId::kPutWriteProtected:
    case MessageId::kPutCannotEnter:
    case MessageId::kPutNotRegular:
    case MessageId::kPutEmpty:
    case MessageId::kPutTooLarge:
    case MessageId::kPutIsImage:
    case MessageId::kPutNoRoom:
    case MessageId::kNameNotCp932:
    case MessageId::kNameEmpty:
    case MessageId::kNameTooLong:
    case MessageId::kNameSpace:
    case MessageId::kNameControl:
    case MessageId::kNameDotFirst:
    case MessageId::kNameChanges:
    case MessageId::kNameTaken:
    case MessageId::kAddTaken:
    case MessageId::kAddNoEntry:
    case MessageId::kPutNothingWritten:
    case MessageId::kPutNothingToWrite:
    case MessageId::kPutCannotCopy:
    case MessageId::kPutChangedMeanwhile:
    case MessageId::kPutCheckFailed:
    case MessageId::kPutCannotReplace:
    case MessageId::kPutPartlyReplaced:
    case MessageId::kCannotAdd:
    case MessageId::kCannotDelete:
    case MessageId::kCannotRename:
    case MessageId::kCannotRenameTo:
    case MessageId::kEntryEmpty:
    case MessageId::kEntryNotFound:
    case MessageId::kEntryNoNumber:
    case MessageId::kEntryUnused:
    case MessageId::kEntryAmbiguous:
    case MessageId::kEntryDeletedToo:
    case MessageId::kEntryRenamedTwice:
    case MessageId::kPutNoRoomShared:
    case MessageId::kPutNoRoomCatalogue:
    case MessageId::kPutUnsafeLayout:
    case MessageId::kOutputCount:
    case MessageId::kOutputStandard:
    case MessageId::kOutputCannotWrite:
    case MessageId::kOutputIsImage:
    case MessageId::kOutputTwice:
    case MessageId::kRenameNoSlash:
    case MessageId::kTooManyEdits:
      return {"d88put"};
    case MessageId::kHeldElsewhere:
    case MessageId::kChangedDuringRun:
    case MessageId::kPutBack:
    case MessageId::kInUseElsewhere:
      return {"d88put", "d88new"};
    case MessageId::kSectorBadEdit:
    case MessageId::kSectorNotFound:
    case MessageId::kSectorAmbiguous:
    case MessageId::kSectorTooLong:
    case MessageId::kSectorShort:
    case MessageId::kSectorConflict:
      return {"d88put"};
    case MessageId::kBackupClash:
    case MessageId::kBackupRefused:
    case MessageId::kCannotPut:
    case MessageId::kCatalogueInRun:
      return {"d88put"};
    case MessageId::kNewUsage:
    case MessageId::kNewBadMedia:
    case MessageId::kMediaOr:
    case MessageId::kMediaDefault:
    case MessageId::kMediaTracks:
    case MessageId::kNewBadTracks:
    case MessageId::kNewBadName:
    case MessageId::kNewNameTooLong:
    case MessageId::kNewExists:
    case MessageId::kNewSameFile:
    case MessageId::kNewCannotWrite:
    case MessageId::kNewPartlyMade:
      return {"d88new"};
    case MessageId::kNoImage:
    case MessageId::kTryHelp:
      return {"d88extract", "d88info", "d88put", "d88new"};
    case MessageId::kPatternUnmatched:
      return {"d88extract", "d88put"};
    case MessageId::kWrongOrderFiles:
    case MessageId::kWrongOrderOneFile:
      return {"d88extract", "d88info", "d88put"};
    case MessageId::kCatalogueNeeds:
    case MessageId::kCatalogueNotPlausible:
    case MessageId::kTrackDiskUnreadable:
    case MessageId::kTrackAbsent:
    case MessageId::kTrackNoRecord:
    case MessageId::kTrackRecords:
    case MessageId::kTrackManyRecords:
    case MessageId::kBytesUnit:
    case MessageId::kFatDisk:
      return {"d88extract", "d88put"};
    case MessageId::kPutWrongOrder:
    case MessageId::kPutOtherSpelling:
    case MessageId::kPutOtherSpellingToo:
    case MessageId::kLocaleUtf8:
    case MessageId::kLocaleC:
    case MessageId::kCheckSize:
    case MessageId::kCheckOutside:
    case MessageId::kCheckDisks:
    case MessageId::kCheckCatalogue:
    case MessageId::kCheckFilePut:
    case MessageId::kCheckOtherEntry:
      return {"d88put"};
    // The words inside other messages, which d88extract's page lists for
    // every program.
    case MessageId::kStopNoDisk:
    case MessageId::kStopNoTrack:
    case MessageId::kStopFirstNotFound:
    case MessageId::kStopNotFound:
    case MessageId::kStopFirstCutShort:
    case MessageId::kStopCutShort:
    case MessageId::kStopFirstShort:
    case MessageId::kStopShort:
    case MessageId::kStopReadError:
    case MessageId::kStopEmpty:
    case MessageId::kStopComplete:
    case MessageId::kProblemEmpty:
    case MessageId::kProblemDotFirst:
    case MessageId::kProblemSlash:
    case MessageId::kProblemHost:
    case MessageId::kOwnIsFolder:
    case MessageId::kOwnIsDevice:
    case MessageId::kOwnNoTemporaryName:
    case MessageId::kOwnNameNotRepresented:
    case MessageId::kOwnReadOnly:
    case MessageId::kOwnNotRegularFile:
    case MessageId::kOwnTooManyTemporaryFiles:
    case MessageId::kOwnStickyFolder:
    case MessageId::kOwnDanglingLink:
    case MessageId::kOwnHeldElsewhere:
    case MessageId::kOwnUnknown:
    case MessageId::kOpOpen:
    case MessageId::kOpCreate:
    case MessageId::kOpRead:
    case MessageId::kOpWrite:
    case MessageId::kOpClose:
    case MessageId::kOpRename:
    case MessageId::kOpRemove:
    case MessageId::kOpChangeFolder:
    case MessageId::kOpMakeFolder:
    case MessageId::kOpCopy:
    case MessageId::kOpSync:
    case MessageId::kOpInspect:
    case MessageId::kOpPermissions:
    case MessageId::kOpLink:
      return {"d88extract"};
    case MessageId::kVerdictReplacesImage:
      return {"d88info"};
    // The words of d88info's report, which its page shows by example
    // rather than line by line.
    case MessageId::kReportDisk:
    case MessageId::kReportDisks:
    case MessageId::kReportInFiles:
    case MessageId::kReportDecimal:
    case MessageId::kReportFilesHead:
    case MessageId::kReportDisksHead:
    case MessageId::kReportDisksFilesHead:
    case MessageId::kReportHeaderUnreadable:
    case MessageId::kReportDiskAgain:
    case MessageId::kReportYes:
    case MessageId::kReportNo:
    case MessageId::kReportBelowHeader:
    case MessageId::kReportPastEnd:
    case MessageId::kReportSizeBelowHeader:
    case MessageId::kReportSizePastEnd:
    case MessageId::kReportCompressed:
    case MessageId::kReportCatalogueNeeds:
    case MessageId::kReportDiskAUnreadable:
    case MessageId::kReportTrackAbsent:
    case MessageId::kReportTrackNoRecord:
    case MessageId::kReportTrackRecord:
    case MessageId::kReportTrackRecords:
    case MessageId::kReportTrackMoreRecords:
    case MessageId::kReportNoCatalogue:
    case MessageId::kReportCatalogueHead:
    case MessageId::kReportFatDisk:
    case MessageId::kReportCatalogueNotRead:
    case MessageId::kReportCatalogueBytesRead:
    case MessageId::kReportEntriesHead:
    case MessageId::kReportEntriesCount:
    case MessageId::kReportOk:
    case MessageId::kReportNothing:
    case MessageId::kReportRefusedName:
    case MessageId::kReportPartial:
    case MessageId::kReportRefused:
    case MessageId::kReportReplacedBy:
    case MessageId::kReportPartBytes:
    case MessageId::kReportWhy:
    case MessageId::kReportCollision:
    case MessageId::kReportFreeHead:
    case MessageId::kReportTracksHead:
    case MessageId::kReportNoRecord:
    case MessageId::kReportListingStops:
      // The report words are exempt from pages: the test treats an empty list as correct only for
      // ids from kReportDisk to kReportListingStops.
      return {};
    case MessageId::kWindowDropImages:
    case MessageId::kWindowFilesAreIn:
    case MessageId::kWindowPressEnter:
      return {"d88extract"};
    // kCount is the number of messages, not a message; it falls through to the empty list.
    case MessageId::kCount:
      break;
  }
  return {};
}

// Code page 932 text as a page's source spells it: ASCII as it is but for
// roff's escapes, every other character as \[uXXXX].
std::string PageSpelling(const std::string& cp932) {
  std::string spelled;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(cp932.data());
  const int32_t size = static_cast<int32_t>(cp932.size());
  for (int32_t at = 0; at < size;) {
    uint32_t c = 0;
    // DecodeCp932 consumes one or two bytes and reports how many; at advances by that count, so a
    // two-byte character is never split.
    at += port::DecodeCp932(bytes + at, size - at, &c);
    // Hyphen, apostrophe and backslash are written as the page source's escapes, so a piece
    // matches the raw page text and not its rendering.
    if (c == '-') {
      spelled += "\\-";
    } else if (c == '\'') {
      spelled += "\\(aq";
    } else if (c == '\\') {
      spelled += "\\e";
    } else if (c < 0x80) {
      spelled += static_cast<char>(c);
    } else {
      char escape[16];
      // Any non-ASCII code point is written as four or more upper-case hex digits; 0x3042, for
      // example, becomes "\[u3042]".
      std::snprintf(escape, sizeof escape, "\\[u%04X]", c);
      spelled += escape;
    }
  }
  return spelled;
}

// True when some line of page holds every piece, in order.
bool HasLineWith(const std::string& page,
                 const std::vector<std::string>& pieces) {
  // Lines are taken one at a time; the last line needs no trailing newline because end falls back
  // to page.size().
  for (size_t start = 0; start < page.size();) {
    size_t end = page.find('\n', start);
    if (end == std::string::npos) end = page.size();
    const std::string line = page.substr(start, end - start);
    size_t at = 0;
    bool all = true;
    for (const std::string& piece : pieces) {
      // Each piece is searched for from just after the previous one, so the pieces must appear in
      // order and must not overlap. With pieces {"cannot open", ": "}, the line "x: cannot open:
      // y" matches but ": cannot open" does not.
      at = line.find(piece, at);
      if (at == std::string::npos) {
        all = false;
        break;
      }
      at += piece.size();
    }
    // An empty list of pieces leaves all true, so a form line made only of placeholders is
    // accepted by the first line of any page that has text.
    if (all) return true;
    start = end + 1;
  }
  return false;
}

TEST(ManualTest, EveryMessageIsInItsPageInEveryLanguage) {
  // Every id from 0 to kCount is visited, so a new message is checked without being listed here.
  for (int i = 0; i < static_cast<int>(d88::MessageId::kCount); ++i) {
    const auto id = static_cast<d88::MessageId>(i);
    const std::vector<std::string> pages = PagesOf(id);
    // This range check depends on the report words being contiguous in the enum, from kReportDisk
    // to kReportListingStops.
    const bool report_words = id >= d88::MessageId::kReportDisk &&
                              id <= d88::MessageId::kReportListingStops;
    // A list must be empty exactly when the id is a report word; any other id with no page fails
    // here.
    EXPECT_NE(pages.empty(), !report_words)
        << "message " << i << " is in no page";
    for (const std::string& program : pages) {
      // The raw page is read, not PageText, because the pieces are converted into the page's own
      // escaped spelling.
      const std::string page =
          ReadText(std::string(D88_MANUAL_DIR) + "/" + program + ".1");
      for (const d88::Language language :
           {d88::Language::kCLocale, d88::Language::kJapanese,
            d88::Language::kEnglish}) {
        const char* form = d88::MessageForm(id, language);
        // The C locale has no form for some messages (kExtractUsage, for one), and such a message
        // is skipped for that language.
        if (form == nullptr) continue;
        SCOPED_TRACE(program + ": " + form);
        // Each line of the form: the text between placeholders, which the
        // page writes as words of its own; %0 is the program.
        std::vector<std::string> pieces;
        std::string piece;
        for (const char* at = form;; ++at) {
          const bool placeholder = at[0] == '%' && at[1] >= '1' && at[1] <= '9';
          // %0 becomes the program name inside the current piece, since the page writes the name
          // out. The extra ++at skips the digit.
          if (at[0] == '%' && at[1] == '0') {
            piece += program;
            ++at;
            continue;
          }
          // A placeholder, a line break or the end closes the current piece. For d88put, the form
          // "%0: %1: x" yields the pieces "d88put: " and ": x", each in page spelling.
          if (placeholder || at[0] == '\n' || at[0] == '\0') {
            if (!piece.empty()) pieces.push_back(PageSpelling(piece));
            piece.clear();
          }
          if (placeholder) {
            // Only the digit is skipped here; the loop's ++at then moves past it, so the
            // placeholder leaves no text of its own.
            ++at;
          } else if (at[0] == '\n' || at[0] == '\0') {
            // Each line of a multi-line form is checked against the page separately, and pieces
            // never join across a line break.
            EXPECT_TRUE(HasLineWith(page, pieces))
                << "no line of the page holds, in order:\n"
                << ::testing::PrintToString(pieces);
            pieces.clear();
            // The end of the form is checked like a line break before the loop stops, so the last
            // line is never skipped.
            if (at[0] == '\0') break;
          } else {
            // A '%' that is not followed by a digit is kept as literal text in the piece.
            piece += at[0];
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace d88test
