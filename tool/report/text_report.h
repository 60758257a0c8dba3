// SPDX-License-Identifier: MIT

// d88info's report as text, for people.

#ifndef TOOL_REPORT_TEXT_REPORT_H_
#define TOOL_REPORT_TEXT_REPORT_H_

#include "d88/d88image.h"
#include "tool/report/report.h"
#include "tool/text/text_out.h"

namespace d88 {

// Writes report to out as text: the files when there are several, one line
// per disk (a run of disks that repeat one header as one line), then the
// catalogue entries in use with their verdicts; with request.tracks, also
// one line per present track listing its records, read from image.
// Requires image to be the one report was built from.
void WriteTextReport(const ImageReport& report, D88Image* image, TextOut* out);

}  // namespace d88

#endif  // TOOL_REPORT_TEXT_REPORT_H_
