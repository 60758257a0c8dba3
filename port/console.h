// SPDX-License-Identifier: MIT

// The standard streams: which of them are terminals or consoles, and writes
// of text to them in the host's spelling. Every write returns a Status whose
// reason is that write's own, never one left over from an earlier call.

#ifndef PORT_CONSOLE_H_
#define PORT_CONSOLE_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "port/status.h"

namespace port {

// Opens the null device onto any of standard input, output and error that
// is closed when the program starts, so that no file the program opens takes
// its place. Sets *stdout_closed when standard output was closed. Call it
// first thing in main.
void ReopenClosedStandardStreams(bool* stdout_closed);

// True when the program has a console window of its own, which closes as
// soon as it ends: on Windows, when it is the only process of its console,
// started from Explorer or by files dropped on it rather than typed into a
// console. Never on POSIX or WASI, where a terminal is not the program's own.
bool HasOwnConsoleWindow();

// Reads which standard streams are terminals or consoles. Call it once,
// after SetUpText (port/text.h) and before any text is written.
void SetUpConsole();

// Makes writes to a standard stream whose reader has gone fail as errors
// instead of ending the process, so that a listing piped into a pager or
// `head` never cuts the extraction short.
void KeepRunningWhenOutputCloses();

// How text written to stream reaches the user.
struct TextStream {
  bool converts;  // code page 932 text is converted for the host
  bool terminal;  // a terminal or console, which must not receive a name's
                  // control bytes or escape sequences
};
TextStream GetTextStream(std::FILE* stream);

// Writes size bytes to stream as they are.
Status WriteBytes(std::FILE* stream, const char* bytes, size_t size);

// Writes count code points to stream, spelled in the host's encoding: the
// locale's code set (POSIX) or UTF-16 to a console (Windows); a character the
// encoding cannot write becomes '?'. Requires GetTextStream(stream).converts.
Status WriteCodePoints(std::FILE* stream, const uint32_t* code_points,
                       int32_t count);

// Writes text that is the user's own (a path or the program's name, as
// GetArguments gives them, or a reason DescribeReason made) as it is: its
// bytes on POSIX; on Windows UTF-16 to a console, and code page 932, with
// '?' for what it cannot spell, to a file or pipe.
Status WriteUserText(std::FILE* stream, const char* text);

// Writes UTF-8 text as UTF-8 whatever the locale; on a Windows console, as
// the same characters in UTF-16.
Status WriteUtf8(std::FILE* stream, const char* text, size_t size);

// Makes stream carry bytes unchanged from now on: on Windows, whose text
// streams end lines in CR LF, it leaves text mode; elsewhere nothing changes.
Status SetBinaryOutput(std::FILE* stream);

// Hands what stream buffers to the system.
Status FlushStream(std::FILE* stream);

// True when status, from a write to a standard stream, means that the
// stream's reader has gone (a broken pipe), which is no fault.
bool IsReaderGone(const Status& status);

}  // namespace port

#endif  // PORT_CONSOLE_H_
