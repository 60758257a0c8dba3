// SPDX-License-Identifier: MIT

// The file names Windows takes as they are, which is what d88extract.exe
// holds entry names to. Every host can ask, so that the others can say which
// of their names Windows would refuse (d88info --json).

#ifndef PORT_WINDOWS_NAME_H_
#define PORT_WINDOWS_NAME_H_

namespace port {

// True when Windows names a file name as it is: name (code page 932, as an
// entry holds it) decodes and is not empty, holds none of < > : " \ | ? *
// and no control character, ends in no '.' or space (which Windows drops),
// and is no device name (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to COM9,
// LPT0 to LPT9: in any case, with or without an extension).
bool WindowsTakesName(const char* name);

}  // namespace port

#endif  // PORT_WINDOWS_NAME_H_
