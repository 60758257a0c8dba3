// SPDX-License-Identifier: MIT

// Code page 932 as the project's own table spells it: the table
// port/cp932_table.inc, kept in the tree, so that it reads and spells alike
// whatever host builds or runs it. Every host spells the names it is given
// with it (port/text.h's SpellCp932); POSIX hosts, and the WebAssembly
// build, whose C library has no code page 932, also read names with it; the
// build spells the messages' code page 932 bytes with it
// (tool/text/make_messages.cpp).

#ifndef PORT_CP932_H_
#define PORT_CP932_H_

#include <cstddef>
#include <cstdint>

namespace port {

// Decodes the code page 932 character at text[0] (of size bytes) as
// DecodeCp932 (port/text.h) says, from the table: sets *code_point and
// returns the bytes it takes, 1 or 2. Requires size >= 1.
int32_t DecodeCp932ByTable(const uint8_t* text, int32_t size,
                           uint32_t* code_point);

// Writes into out (room bytes) the code page 932 spelling of code_point:
// ASCII as itself; of a character's two or three codes, the one Windows
// writes: JIS X 0208's, else NEC row 13's (0x87), else the IBM extension's
// (0xFA to 0xFC), never the NEC-selected copy (0xED, 0xEE). Returns the
// bytes written, 1 or 2; 0 where the table has no code for it or it does
// not fit.
int32_t SpellCp932ByTable(uint32_t code_point, char* out, size_t room);

}  // namespace port

#endif  // PORT_CP932_H_
