// SPDX-License-Identifier: MIT

#include "tool/edit/put_report.h"

#include <iterator>

#include "tool/catalogue/catalogue.h"
#include "tool/text/json_writer.h"

namespace d88 {

namespace {

// The refusals, by the message that says each. Codes never change once
// given: scripts test them.
struct ReasonRow {
  // Looked up by ReasonCode in table order, so an id listed twice would only ever give its first
  // code.
  MessageId id;
  const char* code;
};

// A MessageId missing from this table has no code, and ReasonCode returns null for it. RunRefusal
// and the "notes" field both treat such a message as a note rather than a refusal, so leaving a
// refusing message out of this table turns it into a note in the report.
constexpr ReasonRow kReasons[] = {
    // Of the whole run
    {MessageId::kPutCannotOpen, "cannot_open"},
    {MessageId::kPutNotAFile, "not_a_file"},
    {MessageId::kPutReadOnly, "read_only"},
    {MessageId::kPutCannotWriteBack, "cannot_write_back"},
    {MessageId::kPutSameImage, "same_image"},
    {MessageId::kPutTwoDisks, "too_few_disks"},
    {MessageId::kPutNoCatalogue, "no_catalogue"},
    {MessageId::kPutWrongOrder, "wrong_order"},
    {MessageId::kPutSharedRecords, "shared_records"},
    {MessageId::kPutPastDisk, "past_disk"},
    {MessageId::kPutPastFile, "past_file"},
    {MessageId::kPutIntoHeader, "into_header"},
    {MessageId::kPutWriteProtected, "write_protected"},
    {MessageId::kPutCannotEnter, "cannot_enter"},
    {MessageId::kPutUnsafeLayout, "unsafe_layout"},
    {MessageId::kOutputCount, "output_count"},
    {MessageId::kOutputStandard, "output_standard"},
    {MessageId::kOutputCannotWrite, "output_cannot_write"},
    {MessageId::kOutputIsImage, "output_is_image"},
    {MessageId::kOutputTwice, "output_twice"},
    {MessageId::kPatternUnmatched, "pattern_unmatched"},
    {MessageId::kPutCannotCopy, "cannot_copy"},
    {MessageId::kPutChangedMeanwhile, "changed_meanwhile"},
    {MessageId::kPutCheckFailed, "check_failed"},
    {MessageId::kPutCannotReplace, "cannot_replace"},
    {MessageId::kHeldElsewhere, "held_elsewhere"},
    {MessageId::kChangedDuringRun, "changed_during_run"},
    {MessageId::kInUseElsewhere, "in_use_elsewhere"},
    {MessageId::kBackupClash, "backup_clash"},
    {MessageId::kBackupRefused, "backup_refused"},
    // Of an edit, or of the run where an image cannot be read
    {MessageId::kPutCannotRead, "cannot_read"},
    {MessageId::kPutNotRegular, "not_regular"},
    {MessageId::kPutEmpty, "empty"},
    {MessageId::kPutTooLarge, "too_large"},
    {MessageId::kPutIsImage, "is_image"},
    {MessageId::kPutNoRoom, "no_room"},
    {MessageId::kPutNoRoomShared, "no_room_shared"},
    {MessageId::kPutNoRoomCatalogue, "no_room_catalogue"},
    {MessageId::kNameNotCp932, "name_not_shift_jis"},
    {MessageId::kNameEmpty, "name_empty"},
    {MessageId::kNameTooLong, "name_too_long"},
    {MessageId::kNameSpace, "name_space"},
    {MessageId::kNameControl, "name_control"},
    {MessageId::kNameDotFirst, "name_dot_first"},
    {MessageId::kNameChanges, "name_changes"},
    {MessageId::kNameTaken, "name_taken"},
    {MessageId::kAddTaken, "file_taken"},
    {MessageId::kAddNoEntry, "no_free_entry"},
    {MessageId::kEntryEmpty, "entry_empty"},
    {MessageId::kEntryNotFound, "entry_not_found"},
    {MessageId::kEntryNoNumber, "entry_no_number"},
    {MessageId::kEntryUnused, "entry_unused"},
    {MessageId::kEntryAmbiguous, "entry_ambiguous"},
    {MessageId::kEntryDeletedToo, "deleted_too"},
    {MessageId::kEntryRenamedTwice, "renamed_twice"},
    {MessageId::kPutOtherSpelling, "other_spelling"},
    {MessageId::kCatalogueInRun, "catalogue_in_run"},
    {MessageId::kSectorNotFound, "sector_not_found"},
    {MessageId::kSectorAmbiguous, "sector_ambiguous"},
    {MessageId::kSectorTooLong, "sector_too_long"},
    {MessageId::kSectorShort, "sector_short"},
    {MessageId::kSectorConflict, "sector_conflict"},
};

// The words of EditAction, in its order.
constexpr const char* kKinds[] = {"put", "add", "delete", "rename", "sector"};
// The "kind" field indexes kKinds by the action's numeric value, so the words must follow
// EditAction from zero with no gaps. This check compares only the count up to kSector.
static_assert(static_cast<int>(EditAction::kSector) + 1 ==
                  static_cast<int>(std::size(kKinds)),
              "a word for every kind of edit");

// Where the pieces of an edit's report come from.
struct EditFacts {
  // The plan's edit being reported; it must outlive the facts.
  const PlannedEdit* edit;
  // Decoded from the edit's old_bytes by WriteEdit.
  CatalogueEntry old_entry;  // as it was; for an add, all zero
  // Decoded from the edit's new_bytes by WriteEdit.
  CatalogueEntry new_entry;  // as the edit leaves it
  // The entry whose line the text output shows for it: as the edit leaves
  // it, a deleted or refused one as it was; null where there is none (an
  // edit refused before it found an entry).
  const CatalogueEntry* shown;
  // The log that said's start, words and end offsets point into.
  const MessageLog* log;
  const MessageLog::Said* said;  // its refusal's message; null for none
};

// A missing name becomes JSON null; otherwise the writer turns the CP932 bytes into a JSON string.
void WriteName(const char* name, JsonWriter* json) {
  if (name == nullptr) {
    json->Null();
  } else {
    json->Cp932String(name);
  }
}

// The same name bytes written as hex, next to the decoded "name" field, with null where there is
// no name.
void WriteNameHex(const char* name, JsonWriter* json) {
  if (name == nullptr) {
    json->Null();
  } else {
    json->HexString(name);
  }
}

// from and to are byte offsets into the log's text, with from no greater than to; the slice is
// written as one JSON string.
void WriteText(const MessageLog& log, size_t from, size_t to,
               JsonWriter* json) {
  json->String(log.text() + from, to - from);
}

// A field of the shown entry's line, or null where there is none.
template <typename Get>
void WriteShown(const EditFacts& facts, Get get, JsonWriter* json) {
  // Each numeric field of the shown entry goes through here, so they all turn null together when
  // nothing is shown.
  if (facts.shown == nullptr) {
    json->Null();
  } else {
    json->Int(get(*facts.shown));
  }
}

// Only a rename that went through reports an old name; a refused rename leaves old_name and
// old_name_hex null.
bool Renamed(const EditFacts& facts) {
  return facts.edit->action == EditAction::kRename &&
         facts.edit->refusal == Refusal::kNone;
}

struct EditField {
  const char* key;
  void (*write)(const EditFacts& facts, JsonWriter* json);
};

// The report's shape: the fields of each edit, in order.
constexpr EditField kEditFields[] = {
    {"kind",
     [](const EditFacts& f, JsonWriter* json) {
       // Maps the action's numeric value to its word, e.g. kDelete, the third value, gives
       // "delete".
       json->String(kKinds[static_cast<int>(f.edit->action)]);
     }},
    {"index",
     [](const EditFacts& f, JsonWriter* json) {
       // A negative index means the edit has no catalogue entry number, so the report gives null
       // instead of the negative number.
       if (f.edit->index >= 0) {
         json->Int(f.edit->index);
       } else {
         json->Null();
       }
     }},
    {"name",
     [](const EditFacts& f, JsonWriter* json) {
       // Follows facts.shown: a deleted or refused entry's name as it was, otherwise as the edit
       // leaves it.
       WriteName(f.shown == nullptr ? nullptr : f.shown->name, json);
     }},
    {"name_hex",
     [](const EditFacts& f, JsonWriter* json) {
       WriteNameHex(f.shown == nullptr ? nullptr : f.shown->name, json);
     }},
    {"old_name",
     [](const EditFacts& f, JsonWriter* json) {
       WriteName(Renamed(f) ? f.old_entry.name : nullptr, json);
     }},
    {"old_name_hex",
     [](const EditFacts& f, JsonWriter* json) {
       WriteNameHex(Renamed(f) ? f.old_entry.name : nullptr, json);
     }},
    {"given",
     [](const EditFacts& f, JsonWriter* json) {
       const PlannedEdit& edit = *f.edit;
       // For a put, the host file's name is reported; every other kind reports the argument it was
       // given.
       const char* given =
           edit.action == EditAction::kPut ? edit.host_name : edit.argument;
       if (given == nullptr) {
         json->Null();
       } else {
         json->String(given);
       }
     }},
    {"outcome", [](const EditFacts& f,
                   JsonWriter* json) { json->String(OutcomeWord(*f.edit)); }},
    {"disk",
     [](const EditFacts& f, JsonWriter* json) {
       // With no shown entry (a sector edit, or a refusal before an entry was found) disk, track,
       // sector and size are all null.
       WriteShown(
           f, [](const CatalogueEntry& e) { return e.disk; }, json);
     }},
    {"track",
     [](const EditFacts& f, JsonWriter* json) {
       WriteShown(
           f, [](const CatalogueEntry& e) { return e.track; }, json);
     }},
    {"sector",
     [](const EditFacts& f, JsonWriter* json) {
       WriteShown(
           f, [](const CatalogueEntry& e) { return e.sector; }, json);
     }},
    {"size",
     [](const EditFacts& f, JsonWriter* json) {
       WriteShown(
           f, [](const CatalogueEntry& e) { return e.length; }, json);
     }},
    {"from",
     [](const EditFacts& f, JsonWriter* json) {
       // "from" is an object only for an accepted edit whose file moved, and then holds its old
       // place; every other edit gets null.
       if (f.edit->refusal != Refusal::kNone ||
           f.edit->destination != Destination::kMoved) {
         json->Null();
         return;
       }
       json->BeginObject();
       json->Key("disk");
       json->Int(f.old_entry.disk);
       json->Key("track");
       json->Int(f.old_entry.track);
       json->Key("sector");
       json->Int(f.old_entry.sector);
       json->EndObject();
     }},
    {"reason",
     [](const EditFacts& f, JsonWriter* json) {
       // A refused edit whose message id is missing from kReasons still gets "message" and "why",
       // but a null "reason".
       const char* code = f.said == nullptr ? nullptr : ReasonCode(f.said->id);
       if (code == nullptr) {
         json->Null();
       } else {
         json->String(code);
       }
     }},
    {"message",
     [](const EditFacts& f, JsonWriter* json) {
       if (f.said == nullptr) {
         json->Null();
       } else {
         // The whole message, from its start to its end in the log.
         WriteText(*f.log, f.said->start, f.said->end, json);
       }
     }},
    {"why",
     [](const EditFacts& f, JsonWriter* json) {
       if (f.said == nullptr) {
         json->Null();
       } else {
         // Only the tail of the message, from its words offset to its end.
         WriteText(*f.log, f.said->words, f.said->end, json);
       }
     }},
};

// The message said of plan edit e, if one was.
const MessageLog::Said* SaidOf(const MessageLog& log, int32_t e) {
  // Linear scan that returns the first message whose subject is edit e. Messages about the whole
  // run have a negative subject and never match.
  for (int32_t i = 0; i < log.count(); ++i) {
    if (log.said(i).subject == e) return &log.said(i);
  }
  return nullptr;
}

void WriteEdit(const PutRun& run, int32_t e, JsonWriter* json) {
  const PlannedEdit& edit = run.plan->edit(e);
  // Zero-initialised, so any field not set below stays null or zero.
  EditFacts facts = {};
  facts.edit = &edit;
  DecodeCatalogueEntry(edit.old_bytes, &facts.old_entry);
  DecodeCatalogueEntry(edit.new_bytes, &facts.new_entry);
  // Which entry to show. Example: a refused delete of entry 3 shows entry 3 as it was; a refused
  // add shows nothing even when it has an index; an accepted rename shows the new entry and takes
  // old_name from old_entry.
  if (edit.action == EditAction::kSector) {
    facts.shown = nullptr;  // a record, of no entry
  } else if (edit.refusal != Refusal::kNone) {
    const bool entry = edit.index >= 0 && edit.action != EditAction::kAdd;
    facts.shown = entry ? &facts.old_entry : nullptr;
  } else {
    facts.shown = edit.action == EditAction::kDelete ? &facts.old_entry
                                                     : &facts.new_entry;
  }
  facts.log = run.log;
  // Messages are looked up only for refused edits, so an accepted edit always has null reason,
  // message and why.
  facts.said = edit.refusal == Refusal::kNone ? nullptr : SaidOf(*run.log, e);
  json->BeginObject();
  // Keys come out in kEditFields order, the same order ReportKeyAt lists them in.
  for (const EditField& field : kEditFields) {
    json->Key(field.key);
    field.write(facts, json);
  }
  json->EndObject();
}

// The refusal of the whole run: the first message that refuses and is no
// edit's; the log's count where there is none.
int32_t RunRefusal(const MessageLog& log) {
  // Skips every message about an edit (subject zero or more) and every message with no code.
  // Example: a log of [note, refusal of edit 2, kPutWrongOrder for the run] gives 2.
  int32_t first = 0;
  while (first < log.count() && (log.said(first).subject >= 0 ||
                                 ReasonCode(log.said(first).id) == nullptr)) {
    ++first;
  }
  return first;
}

struct RefusalField {
  const char* key;
  void (*write)(const MessageLog& log, int32_t said, JsonWriter* json);
};

// The fields of the run's refusal, in order.
constexpr RefusalField kRefusalFields[] = {
    {"reason",
     [](const MessageLog& log, int32_t said, JsonWriter* json) {
       // RunRefusal only picks a message whose id has a code, so this is never null.
       json->String(ReasonCode(log.said(said).id));
     }},
    {"message",
     [](const MessageLog& log, int32_t said, JsonWriter* json) {
       WriteText(log, log.said(said).start, log.said(said).end, json);
     }},
    {"why",
     [](const MessageLog& log, int32_t said, JsonWriter* json) {
       WriteText(log, log.said(said).words, log.said(said).end, json);
     }},
    // What is said after it that refuses nothing, such as which order of
    // the disks would do.
    {"notes",
     [](const MessageLog& log, int32_t said, JsonWriter* json) {
       // Only notes after the refusal are kept; notes said before it, and any message about an
       // edit, are left out.
       json->BeginArray();
       for (int32_t i = said + 1; i < log.count(); ++i) {
         const MessageLog::Said& note = log.said(i);
         if (note.subject < 0 && ReasonCode(note.id) == nullptr) {
           WriteText(log, note.start, note.end, json);
         }
       }
       json->EndArray();
     }},
};

struct RunField {
  const char* key;
  void (*write)(const PutRun& run, JsonWriter* json);
};

// The fields of the report, in order.
constexpr RunField kRunFields[] = {
    {"images",
     [](const PutRun& run, JsonWriter* json) {
       json->BeginArray();
       // The image paths as given on the command line, in order.
       for (int32_t i = 0; i < run.image_count; ++i) {
         json->String(run.images[i]);
       }
       json->EndArray();
     }},
    {"status",
     [](const PutRun& run, JsonWriter* json) { json->Int(run.status); }},
    {"dry_run",
     [](const PutRun& run, JsonWriter* json) { json->Bool(run.dry_run); }},
    {"written",
     [](const PutRun& run, JsonWriter* json) { json->Bool(run.written); }},
    {"edits",
     [](const PutRun& run, JsonWriter* json) {
       json->BeginArray();
       // The plan is null when the run stopped before planning, which gives an empty "edits"
       // array.
       const int32_t count = run.plan == nullptr ? 0 : run.plan->edit_count();
       for (int32_t e = 0; e < count; ++e) WriteEdit(run, e, json);
       json->EndArray();
     }},
    {"refusal",
     [](const PutRun& run, JsonWriter* json) {
       // A result equal to the log's count means no message refused the whole run.
       const int32_t said = RunRefusal(*run.log);
       if (said == run.log->count()) {
         json->Null();
         return;
       }
       json->BeginObject();
       for (const RefusalField& field : kRefusalFields) {
         json->Key(field.key);
         field.write(*run.log, said, json);
       }
       json->EndObject();
     }},
};

}  // namespace

// A refusal outranks the action, so a refused edit of any kind reads "refused".
const char* OutcomeWord(const PlannedEdit& edit) {
  if (edit.refusal != Refusal::kNone) return "refused";
  switch (edit.action) {
    case EditAction::kDelete:
      return "deleted";
    case EditAction::kRename:
      return "renamed";
    case EditAction::kAdd:
      return "added";
    case EditAction::kSector:
      return "replaced";
    case EditAction::kPut:
      break;
  }
  // For a put, any destination other than moved or extended reads "in place".
  return edit.destination == Destination::kMoved      ? "moved"
         : edit.destination == Destination::kExtended ? "extended"
                                                      : "in place";
}

// Linear scan of kReasons; an id not listed gives null.
const char* ReasonCode(MessageId id) {
  for (const ReasonRow& row : kReasons) {
    if (row.id == id) return row.code;
  }
  return nullptr;
}

// Lets a caller list every code by counting i up from zero until it gets null.
const char* ReasonCodeAt(int32_t i) {
  return i >= 0 && i < static_cast<int32_t>(std::size(kReasons))
             ? kReasons[i].code
             : nullptr;
}

// Numbers the keys of three tables in one sequence: 0 to 5 are run fields, 6 to 9 refusal fields,
// 10 to 25 edit fields, and anything else gives null. For example, 7 gives the refusal's
// "message". "reason", "message" and "why" each appear twice in this sequence.
const char* ReportKeyAt(int32_t i) {
  const int32_t runs = static_cast<int32_t>(std::size(kRunFields));
  const int32_t refusals = static_cast<int32_t>(std::size(kRefusalFields));
  const int32_t edits = static_cast<int32_t>(std::size(kEditFields));
  if (i < 0) return nullptr;
  if (i < runs) return kRunFields[i].key;
  if (i < runs + refusals) return kRefusalFields[i - runs].key;
  if (i < runs + refusals + edits) return kEditFields[i - runs - refusals].key;
  return nullptr;
}

// The whole report is one JSON object, with its keys in kRunFields order.
void WritePutReport(const PutRun& run, TextOut* out) {
  JsonWriter json(out);
  json.BeginObject();
  for (const RunField& field : kRunFields) {
    json.Key(field.key);
    field.write(run, &json);
  }
  json.EndObject();
  json.End();
}

}  // namespace d88
