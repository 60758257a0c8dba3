// SPDX-License-Identifier: MIT

// The tables that make_messages makes from the translators' files (po/):
// every message and help text in English and in each translation, each
// spelled in code page 932 and in UTF-8. The programs read them through
// tool/text/messages.h.

#ifndef TOOL_TEXT_MESSAGE_TABLES_H_
#define TOOL_TEXT_MESSAGE_TABLES_H_

#include <cstddef>
#include <cstdint>

#include "tool/text/messages.h"

namespace d88 {
namespace message_tables {

// One text in both spellings; both null where there is none.
struct Text {
  const char* cp932;
  const char* utf8;
};

// The columns of the tables: 0 is English, the texts' own language, then
// one per translation, Japanese first and the rest in the order of their
// language codes.
int32_t ColumnCount();

// The language code of column: "en" for column 0, else its translation's
// (the PO file's "Language": "ja", "pt_BR", ...). Requires 0 <= column <
// ColumnCount().
const char* ColumnLanguage(int32_t column);

// The form of message id in column; never null. Requires 0 <= column <
// ColumnCount().
Text Form(MessageId id, int32_t column);

// The help of program ("d88extract", ...) in column: its sections, each
// ending in a line break, joined by an empty line; null where the program
// has none. Requires 0 <= column < ColumnCount().
Text Help(const char* program, int32_t column);

}  // namespace message_tables
}  // namespace d88

#endif  // TOOL_TEXT_MESSAGE_TABLES_H_
