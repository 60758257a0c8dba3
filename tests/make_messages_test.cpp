// SPDX-License-Identifier: MIT

// make_messages on small translators' files made here: what it refuses, and
// how it spells what it takes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

namespace d88test {
namespace {

// The header entry of every translation; Translation appends its Language line directly after
// this.
const char kHeader[] =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n";

// A template of two messages and a help section.
const char kTemplate[] =
    "#, kde-format\n"
    "msgctxt \"kFirst\"\n"
    "msgid \"%0: %1 is first\"\n"
    "msgstr \"\"\n"
    "\n"
    "msgctxt \"kSecond\"\n"
    "msgid \"second\"\n"
    "msgstr \"\"\n"
    "\n"
    "#, no-wrap\n"
    "msgctxt \"prog --help: usage\"\n"
    "msgid \"\"\n"
    "\"Usage: prog\\n\"\n"
    "msgstr \"\"\n";

// Its entries translated into language, with "データ" for "first".
std::string Translation(const std::string& language) {
  // Mirrors kTemplate entry for entry, with the same flags, contexts and msgids, so a case that
  // edits one spot breaks exactly one rule.
  return std::string(kHeader) + "\"Language: " + language +
         "\\n\"\n"
         "\n"
         "#, kde-format\n"
         "msgctxt \"kFirst\"\n"
         "msgid \"%0: %1 is first\"\n"
         "msgstr \"%0: %1 データ\"\n"
         "\n"
         "msgctxt \"kSecond\"\n"
         "msgid \"second\"\n"
         "msgstr \"2\"\n"
         "\n"
         "#, no-wrap\n"
         "msgctxt \"prog --help: usage\"\n"
         "msgid \"\"\n"
         "\"Usage: prog\\n\"\n"
         "msgstr \"\"\n"
         "\"使い方: prog\\n\"\n";
}

// text with its first from replaced by to.
std::string Replaced(std::string text, const std::string& from,
                     const std::string& to) {
  // Only the first occurrence is replaced; if from is absent the test fails and the text comes
  // back unchanged, so the case still runs.
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// tables is what out.cpp holds after the run; every refusal case expects it to be empty.
struct Made {
  RunResult run;
  std::string tables;
};

// Runs make_messages on the template and the translations, each written as
// a file of its own.
Made MakeTables(const std::string& pot, const std::vector<std::string>& pos) {
  TempDir dir;
  EXPECT_TRUE(WriteBytes(dir.File("t.pot"), Bytes(pot.begin(), pot.end())));
  // The command line is the tool, the output file, the template, then each translation in the
  // order given, named 0.po, 1.po and so on.
  std::vector<std::string> words = {D88_MAKE_MESSAGES, dir.File("out.cpp"),
                                    dir.File("t.pot")};
  for (size_t i = 0; i < pos.size(); ++i) {
    const std::string path = dir.File(std::to_string(i) + ".po");
    EXPECT_TRUE(WriteBytes(path, Bytes(pos[i].begin(), pos[i].end())));
    words.push_back(path);
  }
  Made made;
  // The command runs with the temporary folder as its working directory.
  made.run = RunCommand(words, dir.path());
  made.tables = ReadText(dir.File("out.cpp"));
  return made;
}

TEST(MakeMessagesTest, SpellsBothWaysAndPutsJapaneseFirst) {
  // xx is passed before ja, yet the table must list ja before xx, after en.
  const Made made =
      MakeTables(kTemplate, {Translation("xx"), Translation("ja")});
  ASSERT_EQ(made.run.status, 0) << made.run.err;
  EXPECT_NE(made.tables.find("{\"en\", \"ja\", \"xx\", }"), std::string::npos);
  // "データ" in code page 932 and in UTF-8, as octal escapes.
  EXPECT_NE(made.tables.find("\"%0: %1 \\203f\\201[\\203^\""),
            std::string::npos);
  // The same translation is also stored as UTF-8 octal escapes, so the tables keep both spellings
  // of each message.
  EXPECT_NE(made.tables.find("\"%0: %1 \\343\\203\\207\\343\\203\\274\\343"
                             "\\202\\277\""),
            std::string::npos);
  // Each context from the template becomes an enumerator of MessageId.
  EXPECT_NE(made.tables.find("MessageId::kSecond"), std::string::npos);
}

// A character code page 932 lacks is '?' there in any translation but the
// Japanese, which the C locale writes as its bytes.
TEST(MakeMessagesTest, WhatCodePage932Lacks) {
  // A French text whose è has no code page 932 form.
  const std::string french =
      Replaced(Translation("fr"), "msgstr \"2\"", "msgstr \"deuxi\xC3\xA8me\"");
  const Made made = MakeTables(kTemplate, {Translation("ja"), french});
  ASSERT_EQ(made.run.status, 0) << made.run.err;
  // In the code page 932 table that character is a '?'.
  EXPECT_NE(made.tables.find("\"deuxi?me\""), std::string::npos);
  // In the UTF-8 table it keeps its own bytes as octal escapes.
  EXPECT_NE(made.tables.find("\"deuxi\\303\\250me\""), std::string::npos);
  const std::string japanese =
      Replaced(Translation("ja"), "msgstr \"2\"", "msgstr \"\xC3\xA8\"");
  // The same character in the Japanese translation is refused: a nonzero status instead of a '?'.
  EXPECT_NE(MakeTables(kTemplate, {japanese}).run.status, 0);
}

TEST(MakeMessagesTest, RefusesWhatIsNotATranslation) {
  // Every case edits this one good Japanese translation, or the template, in one place.
  const std::string ja = Translation("ja");
  const struct {
    const char* what;
    std::string pot;
    std::vector<std::string> pos;
    // said is a substring that must appear in the tool's standard error.
    const char* said;
  } cases[] = {
      {"fuzzy",
       kTemplate,
       {Replaced(ja, "msgctxt \"kSecond\"", "#, fuzzy\nmsgctxt \"kSecond\"")},
       "kSecond is marked fuzzy"},
      {"missing",
       kTemplate,
       {Replaced(ja, "msgctxt \"kSecond\"\nmsgid \"second\"\nmsgstr \"2\"\n",
                 "")},
       "kSecond is missing"},
      {"untranslated",
       kTemplate,
       {Replaced(ja, "msgstr \"2\"", "msgstr \"\"")},
       "kSecond is not translated"},
      {"a placeholder the English lacks",
       kTemplate,
       {Replaced(ja, "%1 データ", "%2 データ")},
       "kFirst uses a placeholder its English lacks"},
      {"English since changed",
       kTemplate,
       {Replaced(ja, "msgid \"second\"", "msgid \"2nd\"")},
       "kSecond translates an English text the template no longer has"},
      {"an entry the template lacks",
       kTemplate,
       {ja + "\nmsgctxt \"kThird\"\nmsgid \"third\"\nmsgstr \"3\"\n"},
       "kThird is not in the template"},
      {"plural forms",
       kTemplate,
       {Replaced(ja, "msgstr \"2\"",
                 "msgid_plural \"seconds\"\nmsgstr[0] \"2\"")},
       "no text has plural forms"},
      {"a header marked fuzzy",
       kTemplate,
       {"#, fuzzy\n" + ja},
       "the header is marked fuzzy"},
      {"no language",
       kTemplate,
       {Replaced(ja, "\"Language: ja\\n\"\n", "")},
       "the header's Language is no language code"},
      {"no Japanese",
       kTemplate,
       {Translation("xx")},
       "no Japanese translation"},
      {"English beyond ASCII",
       Replaced(kTemplate, "second",
                "s\xC3\xA9"
                "cond"),
       {ja},
       "kSecond: English text is ASCII"},
      {"a context that is no id",
       Replaced(kTemplate, "kSecond", "second"),
       {ja},
       "is neither a message id"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Made made = MakeTables(c.pot, c.pos);
    // Refusal must exit with exactly status 1, not just any failure.
    EXPECT_EQ(made.run.status, 1);
    EXPECT_NE(made.run.err.find(c.said), std::string::npos) << made.run.err;
    // A refused input leaves no tables behind, even when every other file would have been
    // accepted.
    EXPECT_EQ(made.tables, "");
  }
}

}  // namespace
}  // namespace d88test
