// SPDX-License-Identifier: MIT

// A JSON document written as it goes, to a TextOut: UTF-8 whatever the
// locale, on one line, ended by a line feed. Keys and strings are escaped as
// JSON requires; text that is not valid UTF-8 gets U+FFFD for each byte
// that does not decode, so the document is valid whatever it holds.

#ifndef TOOL_TEXT_JSON_WRITER_H_
#define TOOL_TEXT_JSON_WRITER_H_

#include <cstddef>
#include <cstdint>

#include "tool/text/text_out.h"

namespace d88 {

class JsonWriter {
 public:
  static constexpr int32_t kMaxDepth = 16;

  // Requires out to outlive the writer.
  explicit JsonWriter(TextOut* out);

  // Every value, containers included, requires a place for a value: the
  // start of the document, an array, or an object right after a Key. A
  // broken contract aborts the program, since the document would lie.

  // Opens a container. Requires fewer than kMaxDepth containers open.
  void BeginObject();
  void BeginArray();
  // Closes the innermost container. Requires it to be of that kind, and
  // its last Key to have its value.
  void EndObject();
  void EndArray();
  // Requires the innermost container to be an object whose last Key has
  // its value.
  void Key(const char* key);

  void String(const char* utf8);
  void String(const char* utf8, size_t size);
  // Code page 932 text, decoded to Unicode.
  void Cp932String(const char* text);
  // Bytes as lowercase hexadecimal digits.
  void HexString(const char* bytes);
  void Int(int64_t value);
  void Bool(bool value);
  void Null();

  // Ends the document with a line feed. Requires its value to be written
  // whole: the outermost container closed.
  void End();

 private:
  // Checks that a value may go here and writes what comes before it.
  void BeforeValue();
  // Writes the comma before any item of the innermost container but its
  // first.
  void Separate();
  void Open(const char* bracket, bool object);
  void Close(const char* bracket, bool object);
  // Writes text as a JSON string, quotes and escapes included.
  void QuotedString(const char* utf8, size_t size);
  // Appends code_point to the string being written.
  void CodePoint(uint32_t code_point);
  void FlushString();

  TextOut* out_;
  int32_t depth_;           // containers open
  bool first_[kMaxDepth];   // of each open container: nothing in it yet
  bool object_[kMaxDepth];  // of each open container: an object
  bool after_key_;          // a Key waits for its value
  bool has_value_;          // the document's value has begun
  char pending_[256];       // a string's UTF-8 bytes not yet written
  size_t pending_size_;
};

}  // namespace d88

#endif  // TOOL_TEXT_JSON_WRITER_H_
