# SPDX-License-Identifier: MIT

# The WebAssembly System Interface as a CMake platform: programs are .wasm
# modules, linked statically; there are no shared libraries.
set(WASI 1)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set_property(GLOBAL PROPERTY TARGET_SUPPORTS_SHARED_LIBS FALSE)
# A stack of 1 MiB at the start of memory: one that overflows then traps
# instead of running on into the program's data.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-z,stack-size=1048576 -Wl,--stack-first")
# Names of functions are only for debuggers: a third of the size.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-Wl,--strip-all")
