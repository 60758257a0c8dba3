// SPDX-License-Identifier: MIT

// Every edit since the images were opened: each {label, parts}, a part
// {image, ranges} holding the bytes of each range of that image before and
// after. position edits are in force; saved is the position last saved, or
// -1 once the edits saved have been undone and others made in their place.
export class History {
  constructor() {
    this.edits = [];
    this.position = 0;
    this.saved = 0;
  }

  // What the page is told of it: labels the edits' labels.
  state() {
    return { position: this.position, saved: this.saved,
             labels: this.edits.map((edit) => edit.label) };
  }

  // edit is made after those in force, in place of those undone.
  push(edit) {
    if (this.saved > this.position) this.saved = -1;
    this.edits.splice(this.position, this.edits.length, edit);
    ++this.position;
  }

  // The edit to undo, now undone in the history; null when none is in force.
  back() {
    return this.position > 0 ? this.edits[--this.position] : null;
  }

  // The edit to redo, now in force in the history; null when none was undone.
  forward() {
    return this.position < this.edits.length ? this.edits[this.position++] : null;
  }

  markSaved() {
    this.saved = this.position;
  }
}
