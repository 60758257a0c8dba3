// SPDX-License-Identifier: MIT

// The choice of language and how a message is written: the C locale's own
// bytes, both spellings of every form alike, the placeholders filled. What
// each message says is the translators' files' (po/), which the build
// checks.

#include "tool/text/messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "port/status.h"
#include "port/text.h"
#include "port/utf8.h"
#include "tests/test_support.h"
#include "tool/text/message_tables.h"

namespace d88 {
namespace {

TEST(LanguageTest, FirstSetVariableByNameThenTheHost) {
  const char* ja = "ja";
  const char* en = "en";
  const struct {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    const char* host;
    Language language;
  } cases[] = {
      {nullptr, nullptr, nullptr, nullptr, Language::kCLocale},  // C
      {"C", nullptr, nullptr, nullptr, Language::kCLocale},
      {"POSIX", nullptr, nullptr, nullptr, Language::kCLocale},
      {"C.UTF-8", nullptr, nullptr, nullptr, Language::kCLocale},
      {"C.utf8", nullptr, nullptr, nullptr, Language::kCLocale},
      {"ja_JP.UTF-8", nullptr, nullptr, nullptr, Language::kJapanese},
      {"ja_JP.eucJP", nullptr, nullptr, nullptr, Language::kJapanese},
      {"ja", nullptr, nullptr, nullptr, Language::kJapanese},
      {"japanese", nullptr, nullptr, nullptr, Language::kJapanese},
      {"Japanese_Japan.932", nullptr, nullptr, nullptr, Language::kJapanese},
      {"JAPANESE", nullptr, nullptr, nullptr, Language::kJapanese},
      {"ja@cjknarrow", nullptr, nullptr, nullptr, Language::kJapanese},
      {"japanes", nullptr, nullptr, nullptr, Language::kEnglish},
      {"JA_JP", nullptr, nullptr, nullptr, Language::kEnglish},
      {"en_US.UTF-8", nullptr, nullptr, nullptr, Language::kEnglish},
      // qaa to qtz name no language: no translation is into one.
      {"qaa_ZZ", nullptr, nullptr, nullptr, Language::kEnglish},
      {"jam", nullptr, nullptr, nullptr, Language::kEnglish},
      {"Cx", nullptr, nullptr, nullptr, Language::kEnglish},
      // Each variable alone, and the first that is set wins.
      {nullptr, "en_GB", nullptr, nullptr, Language::kEnglish},
      {nullptr, nullptr, "qtz_ZZ.UTF-8", nullptr, Language::kEnglish},
      {"C", "en_US", "en_US", nullptr, Language::kCLocale},
      {"en_US", "C", "ja_JP", nullptr, Language::kEnglish},
      {nullptr, "ja_JP", "en_US", nullptr, Language::kJapanese},
      {"", "", "en_US", nullptr, Language::kEnglish},  // empty is unset
      {"", "ja_JP", "en_US", nullptr, Language::kJapanese},
      // Only with nothing set does the host's interface language count.
      {nullptr, nullptr, nullptr, en, Language::kEnglish},
      {nullptr, nullptr, nullptr, ja, Language::kJapanese},
      {nullptr, nullptr, "", en, Language::kEnglish},
      {nullptr, nullptr, "C", en, Language::kCLocale},
      {nullptr, nullptr, "en_US", ja, Language::kEnglish},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lc_all ? c.lc_all : "-") + " " +
                 (c.lc_messages ? c.lc_messages : "-") + " " +
                 (c.lang ? c.lang : "-") + " " + (c.host ? c.host : "-"));
    EXPECT_EQ(ChooseLanguage(c.lc_all, c.lc_messages, c.lang, c.host),
              c.language);
  }
}

// Each translation is chosen by its language code, alone or followed by a
// territory, code set or modifier, and by nothing longer.
TEST(LanguageTest, EveryTranslationByItsCode) {
  ASSERT_EQ(LanguageCount(), message_tables::ColumnCount() + 1);
  ASSERT_GE(LanguageCount(), 3);
  EXPECT_STREQ(message_tables::ColumnLanguage(0), "en");
  EXPECT_STREQ(message_tables::ColumnLanguage(1), "ja");
  for (int32_t column = 1; column < message_tables::ColumnCount(); ++column) {
    const std::string code = message_tables::ColumnLanguage(column);
    const auto language = static_cast<Language>(column + 1);
    SCOPED_TRACE(code);
    for (const std::string suffix : {"", "_XX", ".UTF-8", "_XX.UTF-8", "@x"}) {
      EXPECT_EQ(LanguageOfLocale((code + suffix).c_str()), language) << suffix;
    }
    EXPECT_EQ(LanguageOfLocale((code + "q").c_str()), Language::kEnglish);
  }
}

const port::Status kMissing =
    port::Status::FromErrno(port::Operation::kOpen, ENOENT);

std::string Said(MessageId id, Language language,
                 const std::vector<MessageArg>& args) {
  return d88test::WrittenText([&](std::FILE* file) {
    TextOut out(file);
    Messages(&out, language, "prog").Say(id, args.data(), args.size());
  });
}

std::vector<Language> Languages() {
  std::vector<Language> languages;
  for (int32_t i = 0; i < LanguageCount(); ++i) {
    languages.push_back(static_cast<Language>(i));
  }
  return languages;
}

std::string Bytes(std::initializer_list<uint8_t> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The three messages d88extract has always written, byte for byte.
TEST(MessagesTest, TheSystemsOwnMessagesInTheCLocale) {
  using A = MessageArg;
  EXPECT_EQ(Said(MessageId::kExtractUsageLine, Language::kCLocale,
                 {A::User("./d88extract")}),
            "Usage: ./d88extract [d88file]\n");
  EXPECT_EQ(
      Said(MessageId::kCannotOpen, Language::kCLocale,
           {A::User("a.d88"), A::Operation(kMissing), A::Reason(kMissing)}),
      Bytes({0x83, 0x74, 0x83, 0x40, 0x83, 0x43, 0x83, 0x8B, 0x82, 0xF0,
             0x83, 0x49, 0x81, 0x5B, 0x83, 0x76, 0x83, 0x93, 0x82, 0xC5,
             0x82, 0xAB, 0x82, 0xDC, 0x82, 0xB9, 0x82, 0xF1, 0x2E, 0x0A}));
  EXPECT_EQ(
      Said(MessageId::kTwoDisks, Language::kCLocale, {A::Number(1)}),
      Bytes({0x44, 0x69, 0x73, 0x6B, 0x20, 0x41, 0x82, 0xC6, 0x44, 0x69, 0x73,
             0x6B, 0x20, 0x42, 0x82, 0xAA, 0x98, 0x41, 0x8C, 0x8B, 0x82, 0xB5,
             0x82, 0xBD, 0x83, 0x43, 0x83, 0x81, 0x81, 0x5B, 0x83, 0x57, 0x82,
             0xF0, 0x8E, 0x67, 0x97, 0x70, 0x82, 0xB5, 0x82, 0xC4, 0x82, 0xAD,
             0x82, 0xBE, 0x82, 0xB3, 0x82, 0xA2, 0x2E, 0x0A}));
  // Where the locale names a language, the fuller usage instead.
  EXPECT_EQ(MessageForm(MessageId::kExtractUsage, Language::kCLocale), nullptr);
  EXPECT_NE(MessageForm(MessageId::kExtractUsage, Language::kJapanese),
            nullptr);
}

// The placeholders %0 to %9 of text, as bits.
uint32_t Placeholders(const std::string& text) {
  uint32_t found = 0;
  for (size_t at = 0; at + 1 < text.size(); ++at) {
    if (text[at] == '%' && text[at + 1] >= '0' && text[at + 1] <= '9') {
      found |= 1u << (text[at + 1] - '0');
    }
  }
  return found;
}

bool IsAscii(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Every language says every message, but the C locale, which says the
// Japanese or the English form or nothing; a form names no argument its
// English lacks, and English is ASCII, which every terminal shows.
TEST(MessagesTest, EveryIdHasItsForms) {
  for (int i = 0; i < static_cast<int>(MessageId::kCount); ++i) {
    const auto id = static_cast<MessageId>(i);
    SCOPED_TRACE(i);
    const char* english = MessageForm(id, Language::kEnglish);
    ASSERT_NE(english, nullptr);
    EXPECT_TRUE(IsAscii(english)) << english;
    EXPECT_STREQ(MessageFormUtf8(id, Language::kEnglish), english);
    for (const Language language : Languages()) {
      const char* form = MessageForm(id, language);
      EXPECT_EQ(form == nullptr, MessageFormUtf8(id, language) == nullptr);
      if (language == Language::kCLocale) {
        const char* japanese = MessageForm(id, Language::kJapanese);
        EXPECT_TRUE(form == nullptr || form == japanese || form == english);
        continue;
      }
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(Placeholders(form) & ~Placeholders(english), 0u) << form;
    }
  }
}

// The characters of text in code page 932, as this host decodes them.
std::vector<uint32_t> FromCp932(const char* text) {
  std::vector<uint32_t> code_points;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
  const int32_t size = static_cast<int32_t>(std::strlen(text));
  for (int32_t at = 0; at < size;) {
    uint32_t code_point = 0;
    at += port::DecodeCp932(bytes + at, size - at, &code_point);
    code_points.push_back(code_point);
  }
  return code_points;
}

std::vector<uint32_t> FromUtf8(const char* text) {
  std::vector<uint32_t> code_points;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
  for (size_t at = 0; bytes[at] != '\0';) {
    uint32_t code_point = 0;
    at += static_cast<size_t>(port::DecodeUtf8(bytes + at, &code_point));
    code_points.push_back(code_point);
  }
  return code_points;
}

// The build spells code page 932 with the project's own table; this host
// reads the bytes as the same characters that the UTF-8 has, a character
// the code page lacks being '?' (never in Japanese, which the C locale
// writes as bytes).
void ExpectSameCharacters(const char* cp932, const char* utf8, bool exact) {
  const std::vector<uint32_t> read = FromCp932(cp932);
  const std::vector<uint32_t> meant = FromUtf8(utf8);
  ASSERT_EQ(read.size(), meant.size()) << utf8;
  for (size_t i = 0; i < read.size(); ++i) {
    if (read[i] == '?' && meant[i] != '?' && !exact) continue;
    ASSERT_EQ(read[i], meant[i]) << utf8 << " at " << i;
  }
}

TEST(MessagesTest, BothSpellingsHoldTheSameCharacters) {
  for (int32_t column = 0; column < message_tables::ColumnCount(); ++column) {
    SCOPED_TRACE(message_tables::ColumnLanguage(column));
    const bool exact = column <= 1;  // English and Japanese
    for (int i = 0; i < static_cast<int>(MessageId::kCount); ++i) {
      const message_tables::Text form =
          message_tables::Form(static_cast<MessageId>(i), column);
      ExpectSameCharacters(form.cp932, form.utf8, exact);
    }
    for (const char* program : {"d88extract", "d88info", "d88put", "d88new"}) {
      const message_tables::Text help = message_tables::Help(program, column);
      ASSERT_NE(help.cp932, nullptr) << program;
      ExpectSameCharacters(help.cp932, help.utf8, exact);
    }
  }
}

// Every form, filled with one text per argument, is itself with %0 the
// program and each %N that text: in every language, for every message.
TEST(MessagesTest, ArgumentsFillTheirPlaceholders) {
  using A = MessageArg;
  const std::vector<MessageArg> args = {
      A::Text("<1>"), A::Text("<2>"), A::Text("<3>"),
      A::Text("<4>"), A::Text("<5>"), A::Text("<6>"),
      A::Text("<7>"), A::Text("<8>"), A::Text("<9>")};
  for (const Language language : Languages()) {
    for (int i = 0; i < static_cast<int>(MessageId::kCount); ++i) {
      const auto id = static_cast<MessageId>(i);
      const char* form = MessageForm(id, language);
      std::string filled;
      for (const char* at = form; form != nullptr && *at != '\0'; ++at) {
        if (at[0] == '%' && at[1] == '0') {
          filled += "prog";
        } else if (at[0] == '%' && at[1] >= '1' && at[1] <= '9') {
          filled += std::string("<") + at[1] + ">";
        } else {
          filled += at[0];
          continue;
        }
        ++at;
      }
      EXPECT_EQ(Said(id, language, args), form == nullptr ? "" : filled + "\n")
          << i;
    }
  }
}

// The form of id in language, as a message's piece.
std::string Form(MessageId id, Language language) {
  return MessageForm(id, language);
}

// How each kind of argument is written, in a message that holds only it.
TEST(MessagesTest, EachKindOfArgument) {
  using A = MessageArg;
  const port::Status own =
      port::Status::Own(port::Operation::kCreate, port::OwnReason::kReadOnly);
  const port::Status unnamed =
      port::Status::FromErrno(port::Operation::kNone, ENOENT);
  for (const Language language :
       {Language::kCLocale, Language::kJapanese, Language::kEnglish}) {
    SCOPED_TRACE(static_cast<int>(language));
    // The message "%0...%1": the argument comes last.
    const std::string form = Form(MessageId::kCannotWriteOutput, language);
    ASSERT_EQ(form.substr(0, 2), "%0");
    ASSERT_EQ(form.substr(form.size() - 2), "%1");
    const std::string before = "prog" + form.substr(2, form.size() - 4);
    const struct {
      MessageArg arg;
      std::string written;
    } cases[] = {
        {A::Text("-x"), "-x"},
        {A::User("/d/\xE3\x83\x87"), "/d/\xE3\x83\x87"},
        {A::Number(-12), "-12"},
        {A::Name("\x83\x66\x01"), "\x83\x66\x01"},  // no terminal: kept
        {A::Name(""), language == Language::kEnglish ? "''" : ""},
        {A::Cp932("\x83\x66"), "\x83\x66"},
        {A::Reason(kMissing), "No such file or directory"},
        {A::Reason(own), Form(MessageId::kOwnReadOnly, language)},
        {A::Operation(kMissing), Form(MessageId::kOpOpen, language)},
        {A::Operation(unnamed), ""},
        {A::Failure(own), Form(MessageId::kOpCreate, language) + ": " +
                              Form(MessageId::kOwnReadOnly, language)},
        {A::Failure(unnamed), "No such file or directory"},
        {A::Message(MessageId::kCannotAdd),
         Form(MessageId::kCannotAdd, language)},
    };
    for (const auto& c : cases) {
      EXPECT_EQ(Said(MessageId::kCannotWriteOutput, language, {c.arg}),
                before + c.written + "\n");
    }
  }
  // A nested message fills its placeholders from the same arguments.
  EXPECT_EQ(Said(MessageId::kNameEmpty, Language::kEnglish,
                 {A::User("a.d88"), A::Message(MessageId::kCannotRenameTo),
                  A::Name("OLD")}),
            "prog: a.d88: cannot rename OLD to it: the name is empty\n");
}

// Every reason of the port layer's own and every operation has words of
// its own, in every language.
TEST(MessagesTest, ThePortLayersReasonsAndOperationsAreWorded) {
  using A = MessageArg;
  using port::Operation;
  using port::OwnReason;
  using port::Status;
  for (const Language language : Languages()) {
    // Every code, and the one after the last, which is none of them: the
    // words for a reason not known.
    std::vector<std::string> seen;
    const uint32_t last = static_cast<uint32_t>(OwnReason::kHeldElsewhere);
    for (uint32_t code = 1; code <= last + 1; ++code) {
      const Status status =
          Status::Own(Operation::kNone, static_cast<OwnReason>(code));
      seen.push_back(
          Said(MessageId::kCannotWriteOutput, language, {A::Reason(status)}));
    }
    for (size_t i = 0; i < seen.size(); ++i) {
      for (size_t k = i + 1; k < seen.size(); ++k) {
        EXPECT_NE(seen[i], seen[k]) << i << " " << k;
      }
    }
    seen.clear();
    for (int i = 1; i <= static_cast<int>(Operation::kLink); ++i) {
      const Status status =
          Status::FromErrno(static_cast<Operation>(i), ENOENT);
      seen.push_back(Said(MessageId::kCannotWriteOutput, language,
                          {A::Operation(status)}));
    }
    for (size_t i = 0; i < seen.size(); ++i) {
      for (size_t k = i + 1; k < seen.size(); ++k) {
        EXPECT_NE(seen[i], seen[k]) << i << " " << k;
      }
    }
  }
}

// Every program has its help in every language: English in the C locale,
// every section ending in a line break.
TEST(HelpTest, EveryProgramHasItsHelpInEveryLanguage) {
  for (const char* program : {"d88extract", "d88info", "d88put", "d88new"}) {
    SCOPED_TRACE(program);
    const char* english = HelpText(program, Language::kEnglish);
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(std::string(english).rfind(std::string("Usage: ") + program, 0),
              0u);
    EXPECT_STREQ(HelpText(program, Language::kCLocale), english);
    for (const Language language : Languages()) {
      const char* help = HelpText(program, language);
      ASSERT_NE(help, nullptr);
      const std::string text = help;
      EXPECT_EQ(text.back(), '\n');
      EXPECT_EQ(text.find("\n\n\n"), std::string::npos);
      // Written as it is but for the media d88new lists.
      std::string expected = text;
      const size_t media = expected.find("%1");
      if (media != std::string::npos) {
        expected.replace(media, 2,
                         language == Language::kJapanese
                             // 2D (既定、80 トラック) か 2DD (160 トラック)
                             ? "2D (\x8A\xF9\x92\xE8\x81\x41"
                               "80 \x83\x67\x83\x89\x83\x62\x83\x4E) "
                               "\x82\xA9 2DD (160 \x83\x67\x83\x89"
                               "\x83\x62\x83\x4E)"
                             : "2D (the default, 80 tracks) or 2DD "
                               "(160 tracks)");
      }
      EXPECT_EQ(d88test::WrittenText([&](std::FILE* file) {
                  TextOut out(file);
                  Messages(&out, language, program).WriteHelp(program, &out);
                }),
                expected);
    }
  }
  EXPECT_EQ(HelpText("d88nothing", Language::kEnglish), nullptr);
}

// A log keeps what is said, as UTF-8 in the language's words, without the
// program's name: whole, and from the words after the names it begins with.
TEST(MessagesTest, ALogKeepsEachMessageAndItsWordsOfWhy) {
  using A = MessageArg;
  static MessageLog log;
  const std::string written = d88test::WrittenText([](std::FILE* file) {
    TextOut out(file);
    Messages messages(&out, Language::kCLocale, "prog");
    messages.KeepIn(&log);
    log.set_subject(7);
    messages.Say(MessageId::kNameSpace,
                 {A::User("A B"), A::Message(MessageId::kCannotRenameTo),
                  A::Name("\x83\x66")});
    log.set_subject(-1);
    messages.Say(MessageId::kPutNothingWritten, {A::Number(1)});
    messages.Say(MessageId::kOutputStandard);
  });
  // What goes to the stream is as ever.
  EXPECT_EQ(written,
            d88test::Cp932("prog: A B: デ の名前をこれに変更できません: "
                           "名前に空白があります\n"
                           "prog: 1 個の編集を受け付けませんでした. "
                           "何も書き込んでいません.\n"
                           "prog: -o -: "
                           "イメージは標準出力には書き出せません\n"));
  const struct {
    MessageId id;
    int32_t subject;
    std::string text;
    std::string words;
  } kept[] = {
      {MessageId::kNameSpace, 7,
       "A B: デ の名前をこれに変更できません: 名前に空白があります",
       "名前に空白があります"},
      {MessageId::kPutNothingWritten, -1,
       "1 個の編集を受け付けませんでした. 何も書き込んでいません.",
       "1 個の編集を受け付けませんでした. 何も書き込んでいません."},
      {MessageId::kOutputStandard, -1,
       "-o -: イメージは標準出力には書き出せません",
       "-o -: イメージは標準出力には書き出せません"},
  };
  ASSERT_EQ(log.count(), 3);
  for (int32_t i = 0; i < log.count(); ++i) {
    const MessageLog::Said& said = log.said(i);
    EXPECT_EQ(said.id, kept[i].id);
    EXPECT_EQ(said.subject, kept[i].subject);
    EXPECT_EQ(std::string(log.text() + said.start, said.end - said.start),
              kept[i].text);
    EXPECT_EQ(std::string(log.text() + said.words, said.end - said.words),
              kept[i].words);
  }
}

}  // namespace
}  // namespace d88
