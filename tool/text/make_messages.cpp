// SPDX-License-Identifier: MIT

// Makes the programs' message tables (tool/text/message_tables.h) from the
// translators' files: the template, whose English is every text's own, and
// one PO file per translation. Each text is spelled in UTF-8, as the files
// hold it, and in code page 932 by the project's own table (port/cp932.h),
// so that every host that builds makes the same bytes. A program of the host
// that builds, also where the build is for another host.
//
// Refused, with the file and line: an entry of a translation that is
// missing, fuzzy, empty, of an English text the template no longer has, or
// that uses a placeholder (%0 to %9) its English lacks; plural forms; an
// English text beyond ASCII; Japanese, which the C locale writes as code
// page 932 bytes, with a character that code page lacks. A character of
// another translation that code page 932 lacks is '?' in its code page 932
// spelling, which only streams that convert no text get.
//
// Usage: make_messages OUTPUT TEMPLATE [TRANSLATION]...

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "port/cp932.h"
#include "port/utf8.h"

namespace {

// The translation whose texts the C locale writes, placed first.
constexpr char kJapanese[] = "ja";

struct Entry {
  std::string context;  // msgctxt
  std::string english;  // msgid
  std::string text;     // msgstr
  bool fuzzy = false;
  int line = 0;  // of its first keyword
};

struct PoFile {
  std::string path;
  std::vector<Entry> entries;  // the header left out
  std::string language;        // the header's "Language"
  bool header_fuzzy = false;
};

// Says where and what is wrong; returns false for the caller to pass on.
bool Refuse(const std::string& path, int line, const std::string& what) {
  std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), line, what.c_str());
  return false;
}

// The value of the quoted string that starts line (after the keyword).
bool Unquote(const std::string& path, int number, const std::string& line,
             size_t at, std::string* value) {
  while (at < line.size() && line[at] == ' ') ++at;
  if (at >= line.size() || line[at] != '"') {
    return Refuse(path, number, "a quoted string is expected");
  }
  for (++at; at < line.size(); ++at) {
    const char c = line[at];
    if (c == '"') {
      return line.find_first_not_of(" \t\r", at + 1) == std::string::npos ||
             Refuse(path, number, "text after the string");
    }
    if (c != '\\') {
      value->push_back(c);
      continue;
    }
    if (++at == line.size()) break;
    switch (line[at]) {
      case 'n':
        value->push_back('\n');
        break;
      case 't':
        value->push_back('\t');
        break;
      case '"':
      case '\\':
        value->push_back(line[at]);
        break;
      default:
        return Refuse(path, number,
                      std::string("unknown escape \\") + line[at]);
    }
  }
  return Refuse(path, number, "the string does not end");
}

// Reads a PO file or template into po.
bool ReadPo(const std::string& path, PoFile* po) {
  po->path = path;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    std::perror(path.c_str());
    return false;
  }
  std::vector<std::string> lines;
  std::string line;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {  // a file saved with CR LF line ends too
      line.push_back(static_cast<char>(c));
    }
  }
  if (!line.empty()) lines.push_back(line);
  std::fclose(file);

  Entry entry;
  bool fuzzy = false;  // flags of the entry to come
  std::string* field = nullptr;
  bool has_msgstr = false;
  bool started = false;
  bool ok = true;
  auto finish = [&]() {
    if (!started) return;
    if (entry.english.empty() && entry.context.empty()) {
      po->header_fuzzy = entry.fuzzy;
      const std::string field = "Language: ";
      const std::string header = "\n" + entry.text;
      const size_t at = header.find("\n" + field);
      if (at != std::string::npos) {
        const size_t start = at + 1 + field.size();
        po->language = header.substr(start, header.find('\n', start) - start);
      }
      if (entry.text.find("charset=UTF-8") == std::string::npos) {
        ok = Refuse(path, entry.line, "the header names no charset=UTF-8");
      }
    } else {
      po->entries.push_back(entry);
    }
    entry = Entry();
    started = false;
    has_msgstr = false;
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& text = lines[i];
    const int number = static_cast<int>(i) + 1;
    if (text.empty() || text.compare(0, 2, "#~") == 0) {
      field = nullptr;  // obsolete entries are no entries
      continue;
    }
    if (text.compare(0, 2, "#,") == 0) {
      if (has_msgstr) finish();
      fuzzy = fuzzy || text.find("fuzzy") != std::string::npos;
      continue;
    }
    if (text[0] == '#') continue;
    if (text[0] == '"') {
      if (field == nullptr) {
        ok = Refuse(path, number, "a string that follows no keyword");
      } else if (!Unquote(path, number, text, 0, field)) {
        ok = false;
      }
      continue;
    }
    const size_t space = text.find(' ');
    const std::string keyword = text.substr(0, space);
    if (keyword == "msgctxt" || keyword == "msgid") {
      if (has_msgstr) finish();
      if (!started) {
        started = true;
        entry.line = number;
        entry.fuzzy = fuzzy;
        fuzzy = false;
      }
      field = keyword == "msgctxt" ? &entry.context : &entry.english;
    } else if (keyword == "msgstr") {
      field = &entry.text;
      has_msgstr = true;
    } else if (keyword == "msgid_plural" ||
               keyword.compare(0, 7, "msgstr[") == 0) {
      ok = Refuse(path, number, "no text has plural forms");
      field = nullptr;
      continue;
    } else {
      ok = Refuse(path, number, "unknown keyword " + keyword);
      field = nullptr;
      continue;
    }
    if (space == std::string::npos) {
      ok = Refuse(path, number, keyword + " with no string");
    } else if (!Unquote(path, number, text, space + 1, field)) {
      ok = false;
    }
  }
  finish();
  return ok;
}

// The placeholders %0 to %9 that text holds, as bits.
uint32_t Placeholders(const std::string& text) {
  uint32_t found = 0;
  for (size_t at = 0; at + 1 < text.size(); ++at) {
    if (text[at] == '%' && text[at + 1] >= '0' && text[at + 1] <= '9') {
      found |= 1u << (text[at + 1] - '0');
      ++at;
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

// Spells text in code page 932: a character the code page lacks is '?'.
// Returns how many such there were; -1 for text that is no UTF-8.
int ToCp932(const std::string& text, std::string* cp932) {
  int missing = 0;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.c_str());
  for (size_t at = 0; at < text.size();) {
    uint32_t c = 0;
    at += static_cast<size_t>(port::DecodeUtf8(bytes + at, &c));
    if (c == 0xFFFD) return -1;  // which no message holds
    char spelled[2];
    const int32_t used = port::SpellCp932ByTable(c, spelled, sizeof spelled);
    if (used == 0) {
      cp932->push_back('?');
      ++missing;
    } else {
      cp932->append(spelled, static_cast<size_t>(used));
    }
  }
  return missing;
}

// text as C++ string literals, a line of them for each line of text.
std::string Literal(const std::string& text) {
  std::string out = "\"";
  for (size_t at = 0; at < text.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
      if (at + 1 < text.size()) out += "\"\n        \"";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out += escape;
    }
  }
  return out + "\"";
}

// A help entry's context: "PROGRAM --help: SECTION"; sets *program.
bool IsHelp(const std::string& context, std::string* program) {
  const size_t at = context.find(" --help: ");
  if (at == std::string::npos) return false;
  *program = context.substr(0, at);
  return true;
}

// True for a message id as tool/text/messages.h spells it: kName.
bool IsMessageId(const std::string& context) {
  if (context.size() < 2 || context[0] != 'k') return false;
  for (const char c : context) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
          (c >= '0' && c <= '9'))) {
      return false;
    }
  }
  return true;
}

// A language code as locale names begin with it: "ja", "pt_BR", "sr@latin".
bool IsLanguageCode(const std::string& code) {
  if (code.size() < 2 || code.size() > 16) return false;
  for (const char c : code) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
          c == '@')) {
      return false;
    }
  }
  return true;
}

// One column of the tables: English or a translation, every text in both
// spellings, in the template's order.
struct Column {
  std::string language;
  std::vector<std::string> utf8;
  std::vector<std::string> cp932;
};

bool CheckTemplate(const PoFile& pot) {
  bool ok = true;
  std::set<std::string> contexts;
  for (const Entry& entry : pot.entries) {
    std::string program;
    if (!IsHelp(entry.context, &program) && !IsMessageId(entry.context)) {
      ok = Refuse(pot.path, entry.line,
                  "the context \"" + entry.context +
                      "\" is neither a message id nor \"PROGRAM --help: "
                      "SECTION\"");
    }
    if (!contexts.insert(entry.context).second) {
      ok = Refuse(pot.path, entry.line, entry.context + " is there twice");
    }
    if (!IsAscii(entry.english)) {
      ok = Refuse(pot.path, entry.line,
                  entry.context +
                      ": English text is ASCII, which reads "
                      "right on every terminal");
    }
  }
  return ok;
}

// Fills column with the translation po of the template pot.
bool Translate(const PoFile& pot, const PoFile& po, Column* column) {
  bool ok = true;
  if (!IsLanguageCode(po.language)) {
    return Refuse(po.path, 1, "the header's Language is no language code");
  }
  if (po.header_fuzzy) ok = Refuse(po.path, 1, "the header is marked fuzzy");
  column->language = po.language;
  std::map<std::string, const Entry*> by_context;
  for (const Entry& entry : po.entries) {
    if (!by_context.emplace(entry.context, &entry).second) {
      ok = Refuse(po.path, entry.line, entry.context + " is there twice");
    }
  }
  const bool japanese = po.language == kJapanese;
  for (const Entry& source : pot.entries) {
    const auto found = by_context.find(source.context);
    if (found == by_context.end()) {
      ok =
          Refuse(po.path, 1, source.context + " is missing (msgmerge adds it)");
      continue;
    }
    const Entry& entry = *found->second;
    by_context.erase(found);
    const std::string& name = entry.context;
    if (entry.english != source.english) {
      ok = Refuse(po.path, entry.line,
                  name +
                      " translates an English text the template no longer "
                      "has (msgmerge marks it fuzzy)");
    } else if (entry.fuzzy) {
      ok = Refuse(po.path, entry.line, name + " is marked fuzzy");
    } else if (entry.text.empty()) {
      ok = Refuse(po.path, entry.line, name + " is not translated");
    } else if ((Placeholders(entry.text) & ~Placeholders(source.english)) !=
               0) {
      ok = Refuse(po.path, entry.line,
                  name + " uses a placeholder its English lacks");
    }
    std::string cp932;
    const int missing = ToCp932(entry.text, &cp932);
    if (missing < 0) {
      ok = Refuse(po.path, entry.line, name + " is no UTF-8");
    } else if (missing > 0 && japanese) {
      ok = Refuse(po.path, entry.line,
                  name + " holds a character that code page 932 lacks");
    }
    column->utf8.push_back(entry.text);
    column->cp932.push_back(cp932);
  }
  for (const auto& left : by_context) {
    ok = Refuse(po.path, left.second->line,
                left.first +
                    " is not in the template (msgmerge makes it "
                    "obsolete)");
  }
  return ok;
}

// Writes the tables as C++ source.
bool WriteTables(const char* path, const PoFile& pot,
                 const std::vector<Column>& columns) {
  std::string out =
      "// Made by make_messages from the translators' files (po/); not to be "
      "edited.\n\n"
      "#include \"tool/text/message_tables.h\"\n\n"
      "#include <cstring>\n\n"
      "namespace d88 {\n"
      "namespace message_tables {\n\n"
      "namespace {\n\n";
  out +=
      "constexpr int32_t kColumns = " + std::to_string(columns.size()) + ";\n";
  out += "constexpr const char* kLanguages[kColumns] = {";
  for (const Column& column : columns) {
    out += Literal(column.language) + ", ";
  }
  out += "};\n\n";
  out +=
      "constexpr size_t kIds = static_cast<size_t>(MessageId::kCount);\n\n"
      "struct Forms {\n"
      "  Text of[kIds][kColumns];\n"
      "};\n\n"
      "constexpr Forms MakeForms() {\n"
      "  Forms forms{};\n";
  // Help: each program's sections in the template's order.
  std::vector<std::string> programs;
  std::map<std::string, std::vector<size_t>> sections;
  for (size_t i = 0; i < pot.entries.size(); ++i) {
    const Entry& entry = pot.entries[i];
    std::string program;
    if (IsHelp(entry.context, &program)) {
      if (sections.find(program) == sections.end()) programs.push_back(program);
      sections[program].push_back(i);
      continue;
    }
    for (size_t c = 0; c < columns.size(); ++c) {
      out += "  forms.of[static_cast<size_t>(MessageId::" + entry.context +
             ")][" + std::to_string(c) + "] = {\n        " +
             Literal(columns[c].cp932[i]) + ",\n        " +
             Literal(columns[c].utf8[i]) + "};\n";
    }
  }
  out +=
      "  return forms;\n"
      "}\n\n"
      "constexpr Forms kForms = MakeForms();\n\n"
      "constexpr bool EveryIdHasItsForms() {\n"
      "  for (const auto& forms : kForms.of) {\n"
      "    for (const Text& form : forms) {\n"
      "      if (form.cp932 == nullptr) return false;\n"
      "    }\n"
      "  }\n"
      "  return true;\n"
      "}\n"
      "static_assert(EveryIdHasItsForms(),\n"
      "              \"the template has an entry for every message id\");\n\n"
      "struct HelpRow {\n"
      "  const char* program;\n"
      "  Text of[kColumns];\n"
      "};\n\n"
      "constexpr HelpRow kHelp[] = {\n";
  for (const std::string& program : programs) {
    out += "    {" + Literal(program) + ",\n     {\n";
    for (const Column& column : columns) {
      std::string cp932;
      std::string utf8;
      const std::vector<size_t>& indices = sections[program];
      for (size_t k = 0; k < indices.size(); ++k) {
        if (k > 0) {
          cp932 += '\n';
          utf8 += '\n';
        }
        cp932 += column.cp932[indices[k]];
        utf8 += column.utf8[indices[k]];
      }
      out += "         {" + Literal(cp932) + ",\n          " + Literal(utf8) +
             "},\n";
    }
    out += "     }},\n";
  }
  out +=
      "};\n\n"
      "}  // namespace\n\n"
      "int32_t ColumnCount() { return kColumns; }\n\n"
      "const char* ColumnLanguage(int32_t column) { return "
      "kLanguages[column]; }\n\n"
      "Text Form(MessageId id, int32_t column) {\n"
      "  return kForms.of[static_cast<size_t>(id)][column];\n"
      "}\n\n"
      "Text Help(const char* program, int32_t column) {\n"
      "  for (const HelpRow& row : kHelp) {\n"
      "    if (std::strcmp(row.program, program) == 0) return "
      "row.of[column];\n"
      "  }\n"
      "  return {nullptr, nullptr};\n"
      "}\n\n"
      "}  // namespace message_tables\n"
      "}  // namespace d88\n";
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr ||
      std::fwrite(out.data(), 1, out.size(), file) != out.size() ||
      std::fclose(file) != 0) {
    std::perror(path);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "Usage: %s OUTPUT TEMPLATE [TRANSLATION]...\n",
                 argv[0]);
    return 1;
  }
  PoFile pot;
  bool ok = ReadPo(argv[2], &pot) && CheckTemplate(pot);
  std::vector<Column> columns(1);
  columns[0].language = "en";
  for (const Entry& entry : pot.entries) {
    columns[0].utf8.push_back(entry.english);
    columns[0].cp932.push_back(entry.english);  // ASCII
  }
  std::vector<Column> translations;
  for (int i = 3; i < argc; ++i) {
    PoFile po;
    Column column;
    if (!ReadPo(argv[i], &po) || !Translate(pot, po, &column)) {
      ok = false;
      continue;
    }
    translations.push_back(column);
  }
  // Japanese first, then the rest by language code, whatever order they
  // were named in.
  std::sort(translations.begin(), translations.end(),
            [](const Column& a, const Column& b) {
              const bool a_first = a.language == kJapanese;
              const bool b_first = b.language == kJapanese;
              return a_first != b_first ? a_first : a.language < b.language;
            });
  for (size_t i = 0; i < translations.size(); ++i) {
    if (i > 0 && translations[i].language == translations[i - 1].language) {
      std::fprintf(stderr, "%s: two translations into %s\n", argv[0],
                   translations[i].language.c_str());
      ok = false;
    }
  }
  if (ok && (translations.empty() || translations[0].language != kJapanese)) {
    std::fprintf(stderr,
                 "%s: no Japanese translation, which the C locale "
                 "says\n",
                 argv[0]);
    ok = false;
  }
  if (!ok) return 1;
  columns.insert(columns.end(), translations.begin(), translations.end());
  return WriteTables(argv[1], pot, columns) ? 0 : 1;
}
