// SPDX-License-Identifier: MIT

// The messages of the programs, each in every language they speak, and the
// choice of language.
//
// A message is an id below. Its texts are in the translators' files, po/ (a
// template with the English, and a PO file per translation), from which the
// build makes the tables the programs read (tool/text/message_tables.h); what
// the C locale says of each is this system's own choice, not a translation,
// and stays in tool/text/messages.cpp. The forms are in the style of GNU tools
// ("PROGRAM: FILE: what went wrong: why"). The programs' own words inside a
// message (why a run stopped, what failed) are messages too, so that a
// message holds no word of another language. A form holds placeholders of
// its own rather than printf's, whose positional arguments not every C
// library has: %0 is the program's name and %1 to %9 are the message's
// arguments, in whatever order the language needs them.

#ifndef TOOL_TEXT_MESSAGES_H_
#define TOOL_TEXT_MESSAGES_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "port/status.h"
#include "tool/text/text_out.h"

namespace d88 {

// The languages. The C locale speaks the system's own Japanese texts,
// exactly as always, and English where it always has; Japanese locales speak
// the same, and more where a Japanese reader would otherwise get English or
// nothing (help, the full usage line, warnings the C locale never gave).
// After kJapanese comes one language per further translation (po/), in the
// order of their language codes, up to LanguageCount().
enum class Language : uint8_t { kCLocale, kEnglish, kJapanese };

// How many languages there are: the C locale, English and one per
// translation.
int32_t LanguageCount();

// The language of the locale called name, by its name alone: C, POSIX and
// C.<code set> speak kCLocale; a locale whose name begins with a
// translation's language code (ja, ja_JP.UTF-8, ja.SJIS, ja@...) or with
// one of the further names that choose it (japanese, ...) that translation;
// every other locale English.
Language LanguageOfLocale(const char* name);

// The language the user asks for: that of the first non-empty of lc_all,
// lc_messages and lang (null counts as empty), whether or not that locale is
// installed; where none is set, that of host_default, the host's own
// interface language (null where the host has none: the C locale).
Language ChooseLanguage(const char* lc_all, const char* lc_messages,
                        const char* lang, const char* host_default);

// ChooseLanguage on this process's environment (LC_ALL, LC_MESSAGES, LANG)
// and port::DefaultUiLanguage; English whatever they name when the locale
// of the character type could not be loaded (port::UnloadedLocale): the
// terminal's code set is then unknown, and only ASCII reads right on it.
// Requires port::SetUpText to have run.
Language UserLanguage();

// True for the languages whose texts are the system's Japanese.
inline bool IsJapanese(Language language) {
  return language == Language::kCLocale || language == Language::kJapanese;
}

enum class MessageId : uint8_t {
  // Both programs (and any further one)
  kUnknownOption,       // an option the program does not have
  kMissingValue,        // an option that takes a value, given last without one
  kUnexpectedValue,     // a value given to an option that takes none
  kConflictingOptions,  // two options that make no sense together
  kTooManyPatterns,     // more --only and --exclude patterns than fit
  kCannotWriteOutput,   // standard output could not be written; the system's
                        // reason
  kLocaleNotLoaded,     // the locale the environment names is not installed
  kCompressedImage,     // an image file that is compressed or an archive
  kSizeBelowHeader,  // an image file whose first size field cannot be a disk's
  kSizePastEnd,      // an image file shorter than its first disk says
  // d88extract
  kExtractUsage,         // wrong usage, where the locale names a language
  kExtractUsageLine,     // wrong usage in the C locale; %1 is the program as
                         // invoked
  kCannotOpen,           // the only image file cannot be opened or read
  kCannotOpenOneOf,      // one of several image files cannot be opened or read
  kTwoDisks,             // the images hold fewer than two disks
  kCannotEnterFolder,    // the folder of -C cannot be entered
  kCannotMakeFolder,     // with a window of its own, no folder can be made
                         // beside the first image
  kCatalogueUnreadable,  // the catalogue cannot be read whole
  kFileUnreadable,       // none of an entry's data can be read; no file
  kFilePartial,  // an entry's run stopped early; the file is written, zeros for
                 // the rest
  kNameRefused,  // the name is no plain file name on this host
  kWriteFailed,  // the file could not be written
  kKeptOldFile,  // with -k, a file that was there before the run
  kNameCollision,  // two names that differ give one file on this host
  kReplacesImage,  // the entry's file is one of the images being read
  // d88info
  kInfoUsage,       // wrong usage
  kInfoCannotOpen,  // an image file cannot be opened or read
  kInfoBadDump,     // --dump names no DISK:TRACK[:SECTOR[-LAST]]
  kInfoNoEntry,     // --dump-entry names no entry in use
  // d88put
  kPutUsage,             // wrong usage
  kPutCannotOpen,        // an image file cannot be opened or read
  kPutNotAFile,          // an image that is standard input, a pipe or a device
  kPutReadOnly,          // an image whose permission bits allow no writing
  kPutCannotWriteBack,   // an image that cannot be written back; the reason
  kPutSameImage,         // the same image file given twice
  kPutTwoDisks,          // the images hold fewer than two disks
  kPutNoCatalogue,       // the catalogue cannot be read whole
  kPutSharedRecords,     // two track walks share records
  kPutPastDisk,          // a track walk runs past its disk
  kPutPastFile,          // a track walk runs past the end of the file
  kPutIntoHeader,        // a track walk runs into a disk header
  kPutCannotRead,        // an image or a file cannot be read; the reason
  kPutWriteProtected,    // a disk marked write-protected
  kPutCannotEnter,       // the folder of -C cannot be entered
  kPutNotRegular,        // a file of the folder that is no regular file
  kPutEmpty,             // an empty file
  kPutTooLarge,          // a file larger than an entry holds
  kPutIsImage,           // a file of the folder that is one of the images
  kPutNoRoom,            // no free run is long enough for a file
  kNameNotCp932,         // a new name with no code page 932 spelling; %2 says
                         // what was refused (kCannotAdd, kCannotRenameTo)
  kNameEmpty,            // an empty new name
  kNameTooLong,          // a new name longer than 9 bytes
  kNameSpace,            // a new name holding a space
  kNameControl,          // a new name holding a control character
  kNameDotFirst,         // a new name beginning with '.'
  kNameChanges,          // d88extract would write another name
  kNameTaken,            // another entry's name gives the same file
  kAddTaken,             // --add: an entry already writes this file
  kAddNoEntry,           // --add: no entry is free
  kPutNothingWritten,    // files were refused
  kPutNothingToWrite,    // no file differs from its entry, no edit asked for
  kPutCannotCopy,        // the new image cannot be written; the step and reason
  kPutChangedMeanwhile,  // a file changed while being put
  kPutCheckFailed,       // the new image does not read back as planned
  kPutCannotReplace,     // a copy cannot be renamed over its image
  kPutPartlyReplaced,    // of two image files, one was replaced
  kHeldElsewhere,        // d88put, d88new: another run holds the file
  kChangedDuringRun,     // d88put, d88new: a file changed since it was read
  kPutBack,              // d88put, d88new: a file replaced, then put back
  kInUseElsewhere,       // another program holds a file open (Windows)
  kBackupClash,          // a backup's name is that of a file of the run
  kBackupRefused,        // a backup that cannot be replaced; the reason
  kCannotPut,            // what was refused, inside another message
  kCatalogueInRun,       // an edit would change an entry whose run holds
                         // the catalogue
  kSectorBadEdit,        // --sector names no DISK:TRACK:SECTOR=FILE
  kSectorNotFound,       // --sector: no such disk, track or record
  kSectorAmbiguous,      // --sector: several records have the R
  kSectorTooLong,        // --sector: the file is longer than the record
  kSectorShort,          // --sector: the file is shorter, without --pad
  kSectorConflict,       // --sector: another edit writes the record too
  kCannotAdd,            // what was refused, inside another message
  kCannotDelete,
  kCannotRename,
  kCannotRenameTo,      // %3 is the entry renamed
  kEntryEmpty,          // an empty ENTRY
  kEntryNotFound,       // no entry in use has the name ENTRY
  kEntryNoNumber,       // "#N" past the last entry
  kEntryUnused,         // "#N" of an unused entry
  kEntryAmbiguous,      // a rename's ENTRY that several entries have
  kEntryDeletedToo,     // a rename of an entry deleted in the same run
  kEntryRenamedTwice,   // two renames of one entry
  kPutNoRoomShared,     // no room, and its run is shared with an entry
  kPutNoRoomCatalogue,  // no room, and its run is shared with the catalogue
  kPutUnsafeLayout,     // planned writes would overlap
  kOutputCount,         // not one -o for each image file
  kOutputStandard,      // -o -
  kOutputCannotWrite,   // an -o path that cannot be written; the reason
  kOutputIsImage,       // an -o naming another image being read
  kOutputTwice,         // the same -o file twice
  kRenameNoSlash,       // --rename without ENTRY/NEW
  kTooManyEdits,        // more edits than fit
  // d88new
  kNewUsage,        // wrong usage
  kNewBadMedia,     // --media names no media d88new makes
  kMediaOr,         // between two kinds of media, inside another text
  kMediaDefault,    // after the default media's name in the help: %1 tracks
  kMediaTracks,     // after another media's name in the help: %1 tracks
  kNewBadTracks,    // --tracks is no count from 3 to 164
  kNewBadName,      // --name has no code page 932 spelling
  kNewNameTooLong,  // --name is longer than a disk name
  kNewExists,       // a file of the image's name is there
  kNewSameFile,     // both image paths name one file
  kNewCannotWrite,  // an image cannot be made; the step and reason
  kNewPartlyMade,   // of two image files, one was made
  // --- Further messages of every program
  kNoImage,                // an option but no image
  kTryHelp,                // where to read more, after a usage message
  kPatternUnmatched,       // an --only pattern that matched no entry
  kWrongOrderFiles,        // another file's first disk holds the catalogue
  kWrongOrderOneFile,      // Disk B of the one file holds the catalogue
  kCatalogueNeeds,         // what the catalogue needs
  kCatalogueNotPlausible,  // a catalogue read whole whose entries cannot be a
                           // catalogue's
  kTrackDiskUnreadable,    // what track 1 holds: Disk A cannot be read
  kTrackAbsent,            // track 1 is absent
  kTrackNoRecord,          // track 1 has no record that can be read
  kTrackRecords,           // track 1's records, as ranges
  kTrackManyRecords,       // more records than are listed
  kBytesUnit,              // the unit after a data length in a list of records
  kFatDisk,        // Disk A's first sector holds an MS-DOS BIOS parameter block
  kPutWrongOrder,  // d88put: Disk A's catalogue is not plausible but another
                   // disk's is
  kPutOtherSpelling,  // d88put: a file of an entry only under another locale's
                      // spelling
  kPutOtherSpellingToo,  // d88put: both spellings, and their contents differ
  kLocaleUtf8,           // a locale that item 1's messages name
  kLocaleC,
  // --- Why a run stopped (StopReason)
  kStopNoDisk,
  kStopNoTrack,
  kStopFirstNotFound,
  kStopNotFound,
  kStopFirstCutShort,
  kStopCutShort,
  kStopFirstShort,
  kStopShort,
  kStopReadError,
  kStopEmpty,
  kStopComplete,
  // --- Why a name is refused (NameProblemText)
  kProblemEmpty,
  kProblemDotFirst,
  kProblemSlash,
  kProblemHost,
  // --- The port layer's own reasons (port::OwnReason), and what failed
  kOwnIsFolder,
  kOwnIsDevice,
  kOwnNoTemporaryName,
  kOwnNameNotRepresented,
  kOwnReadOnly,
  kOwnNotRegularFile,
  kOwnTooManyTemporaryFiles,
  kOwnStickyFolder,
  kOwnDanglingLink,
  kOwnHeldElsewhere,
  kOwnUnknown,
  kOpOpen,
  kOpCreate,
  kOpRead,
  kOpWrite,
  kOpClose,
  kOpRename,
  kOpRemove,
  kOpChangeFolder,
  kOpMakeFolder,
  kOpCopy,
  kOpSync,
  kOpInspect,
  kOpPermissions,
  kOpLink,
  // --- Why d88put's check of a new image failed
  kCheckSize,
  kCheckOutside,
  kCheckDisks,
  kCheckCatalogue,
  kCheckFilePut,
  kCheckOtherEntry,
  // --- d88info's verdicts that are also messages
  kVerdictReplacesImage,
  // --- d88info's text report, in the report's language
  kReportDisk,
  kReportDisks,
  kReportInFiles,
  kReportDecimal,
  kReportFilesHead,
  kReportDisksHead,
  kReportDisksFilesHead,
  kReportHeaderUnreadable,
  kReportDiskAgain,
  kReportYes,
  kReportNo,
  kReportBelowHeader,
  kReportPastEnd,
  kReportSizeBelowHeader,
  kReportSizePastEnd,
  kReportCompressed,
  kReportCatalogueNeeds,
  kReportDiskAUnreadable,
  kReportTrackAbsent,
  kReportTrackNoRecord,
  kReportTrackRecord,
  kReportTrackRecords,
  kReportTrackMoreRecords,
  kReportNoCatalogue,
  kReportCatalogueHead,
  kReportFatDisk,
  kReportCatalogueNotRead,
  kReportCatalogueBytesRead,
  kReportEntriesHead,
  kReportEntriesCount,
  kReportOk,
  kReportNothing,
  kReportRefusedName,
  kReportPartial,
  kReportRefused,
  kReportReplacedBy,
  kReportPartBytes,
  kReportWhy,
  kReportCollision,
  kReportFreeHead,
  kReportTracksHead,
  kReportNoRecord,
  kReportListingStops,
  // --- d88extract's window of its own (Windows), on standard output
  kWindowDropImages,  // with no image, after the help: what to do
  kWindowFilesAreIn,  // where the files went; %1 is the folder
  kWindowPressEnter,  // last, before the window closes
  kCount,
};

// The form of message id in language, as code page 932 text with the
// placeholders above (a character of a translation that code page 932 lacks
// is '?'); null where the language does not say it (the warnings about
// files that are no image, and what track 1 of Disk A holds, add nothing to
// the C locale's output, which stays the system's own).
const char* MessageForm(MessageId id, Language language);

// The same form spelled in UTF-8, every character as the translation has it.
const char* MessageFormUtf8(MessageId id, Language language);

// The help of program (its name: "d88extract", ...) in language, as code
// page 932 text: English in the C locale, whose terminals seldom show
// Shift_JIS. Null for a program with no help.
const char* HelpText(const char* program, Language language);

// One argument of a message, and how it is written.
class MessageArg {
 public:
  // An entry name in code page 932; control characters show as '?' on a
  // terminal. In English an empty name shows as ''.
  static MessageArg Name(const char* name) { return {Kind::kName, name}; }
  // Text that is the user's own: a path or an option as given.
  static MessageArg User(const char* text) { return {Kind::kUser, text}; }
  // ASCII that is no word of any language: a number as text, an option.
  static MessageArg Text(const char* text) { return {Kind::kText, text}; }
  // Code page 932 text the program made, such as a list of records.
  static MessageArg Cp932(const char* text) { return {Kind::kCp932, text}; }
  static MessageArg Number(int64_t number) {
    MessageArg arg(Kind::kNumber, nullptr);
    arg.number_ = number;
    return arg;
  }
  // Why status failed: the table's words for the port layer's own reasons,
  // the host's for the system's.
  static MessageArg Reason(const port::Status& status) {
    MessageArg arg(Kind::kReason, nullptr);
    arg.status_ = status;
    return arg;
  }
  // What could not be done, the operation status failed in: "cannot
  // open", "cannot read", ...
  static MessageArg Operation(const port::Status& status);
  // The form of another message in the same language, its placeholders
  // filled from the same arguments: a part that several messages share,
  // such as what was refused. Such a form holds no message of its own.
  static MessageArg Message(MessageId id) {
    MessageArg arg(Kind::kMessage, nullptr);
    arg.message_ = id;
    return arg;
  }
  // Both at once, for a step of several operations: "cannot sync to disk:
  // No space left on device"; the reason alone where status names no
  // operation.
  static MessageArg Failure(const port::Status& status) {
    MessageArg arg(Kind::kFailure, nullptr);
    arg.status_ = status;
    return arg;
  }
  // The kinds of disk a blank image is made of, the default first: "2D or
  // 2DD"; described, with the tracks of each, as the help says them.
  static MessageArg BlankMedia(bool described) {
    MessageArg arg(Kind::kBlankMedia, nullptr);
    arg.number_ = described ? 1 : 0;
    return arg;
  }

 private:
  friend class Messages;
  enum class Kind : uint8_t {
    kName,
    kUser,
    kText,
    kCp932,
    kNumber,
    kReason,
    kFailure,
    kMessage,
    kBlankMedia,
  };
  MessageArg(Kind kind, const char* text) : kind_(kind), text_(text) {}

  Kind kind_;
  const char* text_;
  int64_t number_ = 0;
  port::Status status_;
  MessageId message_ = MessageId::kCount;
};

class Messages;

// What a run said, each message with its text, for a report that quotes it
// (d88put --json): the text in the messages' language as UTF-8, without the
// program's name before it and without the line end. Messages past
// kMaxMessages are not kept, and text past the buffer is cut. About 1 MB:
// give it static storage.
class MessageLog {
 public:
  static constexpr int32_t kMaxMessages = 4096;

  MessageLog() : text_(buffer_, sizeof buffer_, scratch_) {}
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;

  // Messages said from now on are about subject, a number of the caller's
  // (such as an edit's index); -1 for none, as at first.
  void set_subject(int32_t subject) { subject_ = subject; }

  struct Said {
    MessageId id;
    int32_t subject;
    // Its text is text() from start to end; from words on, the words after
    // the names it begins with ("NAME: cannot add: " in "NAME: cannot add:
    // the name holds a space"): why, where those say what.
    size_t start;
    size_t words;
    size_t end;
  };

  int32_t count() const { return count_; }
  // Requires 0 <= i < count().
  const Said& said(int32_t i) const { return said_[i]; }
  const char* text() const { return buffer_; }

 private:
  friend class Messages;
  // Keeps message id, whose form in messages' language is cp932 (and
  // utf8, spelled so).
  void Keep(const Messages& messages, MessageId id, const char* cp932,
            const char* utf8, const MessageArg* args, size_t count);

  TextOut text_;
  int32_t count_ = 0;
  int32_t subject_ = -1;
  Said said_[kMaxMessages];
  char buffer_[1 << 20];
  uint32_t scratch_[TextOut::kScratchCodePoints];
};

// Writes messages in one language to one stream.
class Messages {
 public:
  // Requires out to outlive the object; program is the name %0 stands for.
  Messages(TextOut* out, Language language, const char* program)
      : out_(out), language_(language), program_(program) {}

  Language language() const { return language_; }
  TextOut* out() const { return out_; }

  // True when the language says message id.
  bool Says(MessageId id) const {
    return MessageForm(id, language_) != nullptr;
  }

  // Keeps every message said from now on in log too, as well as writing it;
  // null: in none. Requires log to outlive the object.
  void KeepIn(MessageLog* log) { log_ = log; }
  MessageLog* log() const { return log_; }

  // Writes message id filled with args on a line of its own; nothing where
  // the language does not say it. Requires an argument for every
  // placeholder of the form.
  void Say(MessageId id, std::initializer_list<MessageArg> args = {}) const {
    Say(id, args.begin(), args.size());
  }
  void Say(MessageId id, const MessageArg* args, size_t count) const;

  // Writes message id filled with args, and nothing after it: a piece of a
  // text such as a report. Requires an argument for every placeholder.
  void Write(MessageId id, std::initializer_list<MessageArg> args = {}) const {
    WriteForm(out_, MessageForm(id, language_), MessageFormUtf8(id, language_),
              args.begin(), args.size(), false);
  }

  // Writes the help of program to out, each character as the stream spells
  // it. Requires a program that has help.
  void WriteHelp(const char* program, TextOut* out) const;

 private:
  friend class MessageLog;
  // Writes a form, given in both its spellings (code page 932 and UTF-8,
  // their placeholders alike), to out with its placeholders filled from
  // args, each character as out spells it; a nested message fills its own
  // from the same args.
  void WriteForm(TextOut* out, const char* cp932, const char* utf8,
                 const MessageArg* args, size_t count, bool nested) const;
  void WriteArg(TextOut* out, const MessageArg& arg, const MessageArg* args,
                size_t count, bool nested) const;
  // Writes the words for why status failed.
  void WriteReason(TextOut* out, const port::Status& status) const;
  // Writes the form of id, a part of another text, filled with args.
  void WriteNested(TextOut* out, MessageId id, const MessageArg* args,
                   size_t count) const;

  TextOut* out_;
  Language language_;
  const char* program_;
  MessageLog* log_ = nullptr;
};

}  // namespace d88

#endif  // TOOL_TEXT_MESSAGES_H_
