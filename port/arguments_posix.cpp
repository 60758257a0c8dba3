// SPDX-License-Identifier: MIT

#include "port/arguments.h"

namespace port {

void GetArguments(int*, char***) {}

}  // namespace port
