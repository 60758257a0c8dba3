// SPDX-License-Identifier: MIT

#include "tool/text/messages.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "d88/format.h"
#include "port/check.h"
#include "port/text.h"
#include "tool/text/message_tables.h"

namespace d88 {

namespace {

// What the C locale says: the system's Japanese texts, as it always has;
// nothing of the messages that came after them, which readers get in a
// locale of their language; and in English the lines it always said so.
constexpr MessageId kSilentInCLocale[] = {
    MessageId::kCompressedImage,
    MessageId::kSizeBelowHeader,
    MessageId::kSizePastEnd,
    MessageId::kExtractUsage,
    MessageId::kWrongOrderFiles,
    MessageId::kWrongOrderOneFile,
    MessageId::kCatalogueNeeds,
    MessageId::kCatalogueNotPlausible,
    MessageId::kTrackDiskUnreadable,
    MessageId::kTrackAbsent,
    MessageId::kTrackNoRecord,
    MessageId::kTrackRecords,
    MessageId::kTrackManyRecords,
    MessageId::kBytesUnit,
    MessageId::kFatDisk,
};
constexpr MessageId kEnglishInCLocale[] = {
    MessageId::kExtractUsageLine,
    MessageId::kWindowDropImages,
    MessageId::kWindowFilesAreIn,
    MessageId::kWindowPressEnter,
};

// Further names of locales that choose a translation, beside those that
// begin with its language code; a name chooses it when it begins with one
// of these, in any case.
struct LocaleAlias {
  const char* name;
  const char* language;  // the translation's language code
};
constexpr LocaleAlias kLocaleAliases[] = {
    {"japanese", "ja"},  // glibc's alias, and Windows' "Japanese_Japan.932"
};

bool IsIn(MessageId id, const MessageId* ids, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (ids[i] == id) return true;
  }
  return false;
}

// The column of the tables that holds what language says of id; -1 where it
// says nothing.
int32_t ColumnOf(MessageId id, Language language) {
  D88_CHECK(static_cast<size_t>(id) < static_cast<size_t>(MessageId::kCount));
  if (language != Language::kCLocale) {
    // Language::kEnglish is column 0, each translation the next.
    return static_cast<int32_t>(language) - 1;
  }
  if (IsIn(id, kSilentInCLocale, std::size(kSilentInCLocale))) return -1;
  return IsIn(id, kEnglishInCLocale, std::size(kEnglishInCLocale))
             ? ColumnOf(id, Language::kEnglish)
             : ColumnOf(id, Language::kJapanese);
}

message_tables::Text FormOf(MessageId id, Language language) {
  const int32_t column = ColumnOf(id, language);
  return column < 0 ? message_tables::Text{nullptr, nullptr}
                    : message_tables::Form(id, column);
}

// The column of the tables that holds language's help: English in the C
// locale.
int32_t HelpColumn(Language language) {
  return language == Language::kCLocale ? 0
                                        : static_cast<int32_t>(language) - 1;
}

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool IsEmpty(const char* text) { return text == nullptr || text[0] == '\0'; }

// True when text begins with prefix, lowercase ASCII, in any case.
bool StartsWithInAnyCase(const char* text, const char* prefix) {
  for (; *prefix != '\0'; ++text, ++prefix) {
    const char c = *text >= 'A' && *text <= 'Z'
                       ? static_cast<char>(*text - 'A' + 'a')
                       : *text;
    if (c != *prefix) return false;
  }
  return true;
}

// The column of the translation into language (its code); 0, English's,
// where there is none.
int32_t ColumnOfLanguage(const char* language) {
  for (int32_t column = 1; column < message_tables::ColumnCount(); ++column) {
    if (std::strcmp(message_tables::ColumnLanguage(column), language) == 0) {
      return column;
    }
  }
  return 0;
}

// The bytes of text up to its first placeholder or its end.
size_t RunSize(const char* text) {
  const char* at = text;
  while (*at != '\0' && !(at[0] == '%' && at[1] >= '0' && at[1] <= '9')) ++at;
  return static_cast<size_t>(at - text);
}

// The row that says what failed in operation; kCount for none.
MessageId OperationMessage(port::Operation operation) {
  switch (operation) {
    case port::Operation::kNone:
      break;
    case port::Operation::kOpen:
      return MessageId::kOpOpen;
    case port::Operation::kCreate:
      return MessageId::kOpCreate;
    case port::Operation::kRead:
      return MessageId::kOpRead;
    case port::Operation::kWrite:
      return MessageId::kOpWrite;
    case port::Operation::kClose:
      return MessageId::kOpClose;
    case port::Operation::kRename:
      return MessageId::kOpRename;
    case port::Operation::kRemove:
      return MessageId::kOpRemove;
    case port::Operation::kChangeFolder:
      return MessageId::kOpChangeFolder;
    case port::Operation::kMakeFolder:
      return MessageId::kOpMakeFolder;
    case port::Operation::kCopy:
      return MessageId::kOpCopy;
    case port::Operation::kSync:
      return MessageId::kOpSync;
    case port::Operation::kInspect:
      return MessageId::kOpInspect;
    case port::Operation::kPermissions:
      return MessageId::kOpPermissions;
    case port::Operation::kLink:
      return MessageId::kOpLink;
  }
  return MessageId::kCount;
}

// The row that words one of the port layer's own reasons.
MessageId OwnReasonMessage(uint32_t code) {
  switch (static_cast<port::OwnReason>(code)) {
    case port::OwnReason::kIsFolder:
      return MessageId::kOwnIsFolder;
    case port::OwnReason::kIsDevice:
      return MessageId::kOwnIsDevice;
    case port::OwnReason::kNoTemporaryName:
      return MessageId::kOwnNoTemporaryName;
    case port::OwnReason::kNameNotRepresented:
      return MessageId::kOwnNameNotRepresented;
    case port::OwnReason::kReadOnly:
      return MessageId::kOwnReadOnly;
    case port::OwnReason::kNotRegularFile:
      return MessageId::kOwnNotRegularFile;
    case port::OwnReason::kTooManyTemporaryFiles:
      return MessageId::kOwnTooManyTemporaryFiles;
    case port::OwnReason::kStickyFolder:
      return MessageId::kOwnStickyFolder;
    case port::OwnReason::kDanglingLink:
      return MessageId::kOwnDanglingLink;
    case port::OwnReason::kHeldElsewhere:
      return MessageId::kOwnHeldElsewhere;
  }
  return MessageId::kOwnUnknown;
}

}  // namespace

int32_t LanguageCount() { return message_tables::ColumnCount() + 1; }

Language LanguageOfLocale(const char* name) {
  if (std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
      StartsWith(name, "C.") || StartsWith(name, "C@") ||
      StartsWith(name, "POSIX.")) {
    return Language::kCLocale;
  }
  // The translation whose code the name begins with, up to where the
  // territory, code set or modifier begins; the longest such code, so that
  // pt_BR.UTF-8 chooses pt_BR over pt.
  int32_t chosen = 0;
  size_t chosen_size = 0;
  for (int32_t column = 1; column < message_tables::ColumnCount(); ++column) {
    const char* code = message_tables::ColumnLanguage(column);
    const size_t size = std::strlen(code);
    const char after = StartsWith(name, code) ? name[size] : 'x';
    if ((after == '\0' || after == '_' || after == '.' || after == '@') &&
        size > chosen_size) {
      chosen = column;
      chosen_size = size;
    }
  }
  for (const LocaleAlias& alias : kLocaleAliases) {
    if (chosen == 0 && StartsWithInAnyCase(name, alias.name)) {
      chosen = ColumnOfLanguage(alias.language);
    }
  }
  return static_cast<Language>(chosen + 1);
}

Language ChooseLanguage(const char* lc_all, const char* lc_messages,
                        const char* lang, const char* host_default) {
  for (const char* name : {lc_all, lc_messages, lang}) {
    if (!IsEmpty(name)) return LanguageOfLocale(name);
  }
  return IsEmpty(host_default) ? Language::kCLocale
                               : LanguageOfLocale(host_default);
}

Language UserLanguage() {
  if (port::UnloadedLocale() != nullptr) return Language::kEnglish;
  return ChooseLanguage(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                        std::getenv("LANG"), port::DefaultUiLanguage());
}

const char* MessageForm(MessageId id, Language language) {
  return FormOf(id, language).cp932;
}

const char* MessageFormUtf8(MessageId id, Language language) {
  return FormOf(id, language).utf8;
}

const char* HelpText(const char* program, Language language) {
  return message_tables::Help(program, HelpColumn(language)).cp932;
}

void Messages::WriteHelp(const char* program, TextOut* out) const {
  const message_tables::Text help =
      message_tables::Help(program, HelpColumn(language_));
  D88_CHECK(help.cp932 != nullptr);
  // A help's one placeholder lists the media a new image is made of, in the
  // help's own language: English in the C locale.
  const Messages words(
      out_, language_ == Language::kCLocale ? Language::kEnglish : language_,
      program_);
  const MessageArg media = MessageArg::BlankMedia(true);
  words.WriteForm(out, help.cp932, help.utf8, &media, 1, false);
}

MessageArg MessageArg::Operation(const port::Status& status) {
  const MessageId id = OperationMessage(status.operation());
  return id == MessageId::kCount ? Text("") : Message(id);
}

void Messages::WriteArg(TextOut* out, const MessageArg& arg,
                        const MessageArg* args, size_t count,
                        bool nested) const {
  switch (arg.kind_) {
    case MessageArg::Kind::kMessage:
      D88_CHECK(!nested);
      WriteNested(out, arg.message_, args, count);
      return;
    case MessageArg::Kind::kCp932:
      out->Cp932(arg.text_, TextOut::Controls::kKept);
      return;
    case MessageArg::Kind::kName:
      if (arg.text_[0] == '\0' && !IsJapanese(language_)) {
        out->Ascii("''");
      } else if (port::UnloadedLocale() != nullptr) {
        // The terminal's code set is unknown: raw Shift_JIS could show as
        // anything there.
        out->EscapedCp932(arg.text_);
      } else {
        out->Cp932(arg.text_, TextOut::Controls::kShownOnTerminal);
      }
      return;
    case MessageArg::Kind::kUser:
      out->User(arg.text_);
      return;
    case MessageArg::Kind::kText:
      out->Ascii(arg.text_);
      return;
    case MessageArg::Kind::kNumber:
      out->Format("%lld", static_cast<long long>(arg.number_));
      return;
    case MessageArg::Kind::kReason:
      WriteReason(out, arg.status_);
      return;
    case MessageArg::Kind::kBlankMedia: {
      bool first = true;
      for (const MediaKind& media : kMediaKinds) {
        if (media.blank_tracks == 0) continue;
        if (!first) WriteNested(out, MessageId::kMediaOr, nullptr, 0);
        out->Ascii(media.name);
        if (arg.number_ != 0) {
          const MessageArg tracks = MessageArg::Number(media.blank_tracks);
          WriteNested(
              out, first ? MessageId::kMediaDefault : MessageId::kMediaTracks,
              &tracks, 1);
        }
        first = false;
      }
      return;
    }
    case MessageArg::Kind::kFailure: {
      const MessageId operation = OperationMessage(arg.status_.operation());
      if (operation != MessageId::kCount) {
        WriteNested(out, operation, nullptr, 0);
        out->Ascii(": ");
      }
      WriteReason(out, arg.status_);
      return;
    }
  }
}

void Messages::WriteReason(TextOut* out, const port::Status& status) const {
  if (status.source() == port::Status::Source::kOwn) {
    const MessageId id = OwnReasonMessage(status.code());
    WriteNested(out, id, nullptr, 0);
    return;
  }
  char reason[256];
  out->User(port::DescribeReason(status, reason, sizeof reason));
}

void Messages::WriteNested(TextOut* out, MessageId id, const MessageArg* args,
                           size_t count) const {
  WriteForm(out, MessageForm(id, language_), MessageFormUtf8(id, language_),
            args, count, true);
}

void Messages::WriteForm(TextOut* out, const char* cp932, const char* utf8,
                         const MessageArg* args, size_t count,
                         bool nested) const {
  D88_CHECK(cp932 != nullptr && utf8 != nullptr);
  // Both spellings hold the same placeholders in the same order, ASCII,
  // which no byte of another character is in either.
  for (;;) {
    const size_t cp932_size = RunSize(cp932);
    const size_t utf8_size = RunSize(utf8);
    out->Spelled(cp932, cp932_size, utf8, utf8_size);
    cp932 += cp932_size;
    utf8 += utf8_size;
    if (*cp932 == '\0') return;
    const size_t index = static_cast<size_t>(cp932[1] - '0');
    if (index == 0) {
      out->Ascii(program_);
    } else {
      D88_CHECK(index <= count);
      WriteArg(out, args[index - 1], args, count, nested);
    }
    cp932 += 2;
    utf8 += 2;
  }
}

void Messages::Say(MessageId id, const MessageArg* args, size_t count) const {
  if (!Says(id)) return;
  const char* cp932 = MessageForm(id, language_);
  const char* utf8 = MessageFormUtf8(id, language_);
  WriteForm(out_, cp932, utf8, args, count, false);
  out_->Ascii("\n");
  if (log_ != nullptr) log_->Keep(*this, id, cp932, utf8, args, count);
}

void MessageLog::Keep(const Messages& messages, MessageId id, const char* cp932,
                      const char* utf8, const MessageArg* args, size_t count) {
  const char* form = cp932;
  if (count_ == kMaxMessages) return;
  // The names a message begins with, each followed by ": ", the program's
  // first ("%0: %1: %2: "); the program's is left out.
  const char* words = form;
  while (words - form < 4 * 9 && words[0] == '%' && words[1] >= '0' &&
         words[1] <= '9' && words[2] == ':' && words[3] == ' ') {
    words += 4;
  }
  const char* names = std::strncmp(form, "%0: ", 4) == 0 ? form + 4 : form;
  Said& said = said_[count_++];
  said.id = id;
  said.subject = subject_;
  said.start = text_.kept();
  // The names are placeholders and ASCII: as many bytes in either spelling.
  if (words > names) {
    char head[4 * 9 + 1];
    const size_t size = static_cast<size_t>(words - names);
    std::memcpy(head, names, size);
    head[size] = '\0';
    messages.WriteForm(&text_, head, head, args, count, false);
  }
  said.words = text_.kept();
  messages.WriteForm(&text_, words, utf8 + (words - form), args, count, false);
  said.end = text_.kept();
}

}  // namespace d88
