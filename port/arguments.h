// SPDX-License-Identifier: MIT

// The program's command line as the rest of the program takes it.

#ifndef PORT_ARGUMENTS_H_
#define PORT_ARGUMENTS_H_

namespace port {

// Puts the program's arguments in *argc and *argv: the bytes of the command
// line on POSIX and WASI (left as main received them), UTF-8 on Windows
// (whose command line is UTF-16, whatever the system's code page). Paths in
// that form are what the file calls take and WriteUserText writes; on WASI,
// relative ones are taken from the folder the host names in PWD.
void GetArguments(int* argc, char*** argv);

}  // namespace port

#endif  // PORT_ARGUMENTS_H_
