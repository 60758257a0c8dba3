// SPDX-License-Identifier: MIT

// d88info's report as one JSON document, for scripts.

#ifndef TOOL_REPORT_JSON_REPORT_H_
#define TOOL_REPORT_JSON_REPORT_H_

#include "d88/d88image.h"
#include "tool/report/report.h"
#include "tool/text/text_out.h"

namespace d88 {

// Writes report as one JSON document; every disk is listed. The README gives
// its fields. Requires image to be the one report was built from.
void WriteJsonReport(const ImageReport& report, D88Image* image, TextOut* out);

}  // namespace d88

#endif  // TOOL_REPORT_JSON_REPORT_H_
