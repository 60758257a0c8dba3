// SPDX-License-Identifier: MIT

// What d88put says of a run for scripts and the page (--json): one JSON
// document holding every edit of the plan, what became of it and, for a
// refused one, a stable reason code and the message said; and the refusal
// that stopped the whole run, if one did. The messages are those the run
// said (tool/text/messages.h keeps them in a MessageLog); the reason code of
// each comes from one table, keyed by message, so that a new refusal is one
// more row. The text output takes its words for what became of an edit from
// here too, so that both forms say the same.

#ifndef TOOL_EDIT_PUT_REPORT_H_
#define TOOL_EDIT_PUT_REPORT_H_

#include <cstdint>

#include "tool/edit/plan.h"
#include "tool/text/messages.h"
#include "tool/text/text_out.h"

namespace d88 {

// The word the output gives what became of edit: "in place", "extended",
// "moved", "added", "renamed", "deleted", or "refused".
const char* OutcomeWord(const PlannedEdit& edit);

// The stable code of a message that refuses an edit or a whole run, such as
// "name_too_long"; null for every other message.
const char* ReasonCode(MessageId id);

// Every reason code, and every key of the report's objects, by index from
// 0; null past the last. The manual lists each of them.
const char* ReasonCodeAt(int32_t i);
const char* ReportKeyAt(int32_t i);

// What the report says of a run.
struct PutRun {
  const char* const* images;  // the image paths, as given
  int32_t image_count;
  bool dry_run;
  int status;    // the run's exit status
  bool written;  // the images, or the files of -o, were replaced
  // The plan; null when the run stopped before one was made.
  const EditPlan* plan;
  // What the run said, each refused edit's message with the edit's index in
  // the plan as its subject and every other message with none.
  const MessageLog* log;
};

// Writes the report of run to out as one JSON document (the README and
// the manual give its fields).
void WritePutReport(const PutRun& run, TextOut* out);

}  // namespace d88

#endif  // TOOL_EDIT_PUT_REPORT_H_
