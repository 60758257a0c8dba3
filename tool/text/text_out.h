// SPDX-License-Identifier: MIT

// Text for one standard stream, each piece spelled for the host: the tools'
// own ASCII text as it is; code page 932 text (entry and disk names, the
// Japanese messages) converted where the host has an encoding of its own and
// as its bytes elsewhere; the user's own text (paths) as the user gave it.
// port/text.h and port/console.h say what each host does.

#ifndef TOOL_TEXT_TEXT_OUT_H_
#define TOOL_TEXT_TEXT_OUT_H_

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "port/console.h"
#include "port/status.h"

namespace d88 {

class TextOut {
 public:
  // Where a name's control characters (0x01 to 0x1F, 0x7F) are shown as '?'.
  enum class Controls {
    kKept,             // nowhere: messages that hold none
    kShownOnTerminal,  // on a terminal only, as `ls` does: listings
    kShownEverywhere,  // wherever the text goes: reports for people
  };

  // Requires port::SetUpText and port::SetUpConsole to have run.
  explicit TextOut(std::FILE* stream);

  // Room to decode the user's text in, for text kept in a buffer: the
  // longest path, one code point a byte.
  static constexpr int32_t kScratchCodePoints = 4096;

  // Text kept in buffer (room bytes) as UTF-8 instead of written to a
  // stream, for a document that quotes it: code page 932 text decoded, the
  // user's own as the host spells arguments, decoded in scratch (room for
  // kScratchCodePoints). What does not fit is left out, and ok() stays
  // true. Requires port::SetUpText to have run, and both to outlive the
  // object.
  TextOut(char* buffer, size_t room, uint32_t* scratch);

  // The stream written to; null for text kept in a buffer.
  std::FILE* stream() const { return stream_; }

  // The bytes kept in the buffer so far; 0 for a stream.
  size_t kept() const { return kept_; }

  // True while every write has succeeded.
  bool ok() const { return status_.ok(); }

  // Why the first write that failed did; success while none has.
  const port::Status& status() const { return status_; }

  // Hands what the stream buffers to the system, so that a write that fails
  // only then counts too. Returns ok().
  bool Flush();

  void Ascii(const char* text);

  // printf-style ASCII text; at most 1,023 bytes of it.
  void Format(const char* format, ...);

  // Code page 932 text of size bytes, or up to its terminating zero.
  void Cp932(const char* text, size_t size, Controls controls);
  void Cp932(const char* text, Controls controls);
  // Code page 932 text up to its terminating zero, for a stream whose code
  // set is unknown: printable ASCII characters as they are, but the
  // backslash as "\\", and every other byte, both of a double-byte
  // character, as "\xHH", so that no byte reaches a terminal that could
  // read it otherwise.
  void EscapedCp932(const char* text);

  // Text the program holds in both spellings, of cp932_size and utf8_size
  // bytes: the UTF-8 one spelled for the host where the stream converts
  // text, the code page 932 bytes as they are where it does not.
  void Spelled(const char* cp932, size_t cp932_size, const char* utf8,
               size_t utf8_size);

  // The name, then spaces up to width columns: a double-byte character takes
  // two, as on a terminal, so columns line up in every spelling.
  void PaddedName(const char* name, int32_t width, Controls controls);

  // Text that is the user's own, as port::GetArguments gives it.
  void User(const char* text);

  // Bytes that are no text, as they are.
  void Bytes(const uint8_t* data, size_t size);

  // UTF-8 text, written as UTF-8 whatever the locale.
  void Utf8(const char* text, size_t size);

 private:
  // Keeps status if it is the first failure.
  void Track(const port::Status& status);
  // Writes bytes as they are, or code points spelled for where they go.
  void Put(const char* bytes, size_t size);
  void PutCodePoints(const uint32_t* code_points, int32_t count);

  std::FILE* stream_;
  port::TextStream kind_;
  port::Status status_;
  char* buffer_ = nullptr;  // for text kept rather than written
  size_t room_ = 0;
  uint32_t* scratch_ = nullptr;
  size_t kept_ = 0;
};

}  // namespace d88

#endif  // TOOL_TEXT_TEXT_OUT_H_
