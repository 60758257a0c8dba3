// SPDX-License-Identifier: MIT

#include <cstdio>
#include <cstring>

#include "port/status.h"

namespace port {

const char* DescribeReason(const Status& status, char* text, size_t size) {
  const char* words = "";
  switch (status.source()) {
    case Status::Source::kNone:
      break;
    case Status::Source::kErrno:
    case Status::Source::kSystem:
      words = std::strerror(static_cast<int>(status.code()));
      break;
    case Status::Source::kOwn:
      words = internal::OwnReasonText(status.code());
      break;
  }
  std::snprintf(text, size, "%s", words);
  return text;
}

}  // namespace port
