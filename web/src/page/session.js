// SPDX-License-Identifier: MIT

// What the page holds of the images open, as the worker last reported it,
// and of what the user did to them.

class Session {
  constructor() {
    // What was done to the files before the programs ran, said once they
    // have.
    this.notes = [];
    // What the last action changed, to be marked: the entries it named.
    this.named = [];
    // Where the keyboard focus goes once the table shows an edit: the
    // button of that class in the row of that entry, or in the next row when
    // it is gone.
    this.focusAfter = null;
    this.forget();
  }

  // Forgets the image shown and its history of edits.
  forget() {
    // {order, paths, report, reason, given, extracted, editing}
    this.shown = null;
    // The worker's history of edits: {position, saved, labels}, a label
    // {done, undo} per edit.
    this.history = { position: 0, saved: 0, labels: [] };
    // The user asked to edit disks marked write-protected: d88put is told
    // so.
    this.ignoringMark = false;
  }

  dirty() {
    return this.history.position !== this.history.saved;
  }

  // The disks whose headers mark them write-protected.
  markedDisks() {
    return this.shown.report.disks.filter((disk) => disk.readable && disk.write_protected);
  }

  canEdit() {
    const { shown } = this;
    return shown !== null && shown.editing.allowed && shown.report.disk_count >= 2 &&
           shown.report.catalogue.complete &&
           (this.markedDisks().length === 0 || this.ignoringMark);
  }

  entryByIndex(index) {
    return this.shown.report.entries.find((entry) => entry.index === index);
  }
}

export const session = new Session();
