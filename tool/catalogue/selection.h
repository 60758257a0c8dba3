// SPDX-License-Identifier: MIT

// Choosing catalogue entries by shell wildcards. Patterns and names are
// matched as characters, never as bytes: a pattern is decoded as the host
// spells arguments (port::DecodeHostText) and a name from code page 932, so
// that '?' takes a double-byte character as one and a pattern typed in a
// UTF-8 terminal matches the names as that terminal shows them. Every host
// matches alike.

#ifndef TOOL_CATALOGUE_SELECTION_H_
#define TOOL_CATALOGUE_SELECTION_H_

#include <cstdint>

#include "tool/text/messages.h"

namespace d88 {

// True when the whole of text matches pattern: '*' matches any run of
// characters (none too), '?' any one character, "[...]" one character of a
// set (ranges such as "a-z"; a leading '!' or '^' matches what is not in
// it; a ']' first in the set is a member), '\' takes the character after it
// as it is; anything else matches itself, case and all. A '[' that no ']'
// closes is itself.
bool WildcardMatch(const uint32_t* pattern, int32_t pattern_size,
                   const uint32_t* text, int32_t text_size);

// True when argument, in the host's spelling of arguments, names the entry
// called name (code page 932) character for character, as a pattern without
// wildcards matches it. A name that does not decode is named by no
// argument. Requires port::SetUpText to have run.
bool NameMatches(const char* argument, const char* name);

// The entries that --only and --exclude patterns choose: those matching any
// --only pattern (every entry when there is none) and no --exclude one.
class Selection {
 public:
  static constexpr int32_t kMaxPatterns = 64;

  Selection() = default;
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

  // Adds pattern, in the host's spelling of arguments. Returns false,
  // adding nothing, when the patterns would not fit. Requires
  // port::SetUpText to have run, and pattern to outlive the selection.
  bool Add(const char* pattern, bool exclude);

  // The patterns added, in order: how many, each as given, and whether it
  // is an --only one.
  int32_t pattern_count() const { return count_; }
  const char* pattern(int32_t i) const { return patterns_[i].text; }
  bool IsOnly(int32_t i) const { return !patterns_[i].exclude; }

  // Sets matched[i] for each --only pattern i that the entry called name
  // matches, whatever the --exclude patterns say. Requires room for
  // pattern_count() flags in matched.
  void NoteMatches(const char* name, bool* matched) const;

  // True when some pattern was added.
  bool IsActive() const { return count_ > 0; }

  // True when the entry called name (code page 932) is chosen. A name that
  // does not decode matches only patterns made of '*' alone.
  bool Selects(const char* name) const;

 private:
  static constexpr int32_t kMaxCharacters = 4096;

  struct Pattern {
    const char* text;
    int32_t start;
    int32_t size;
    bool exclude;
  };

  bool Matches(const Pattern& pattern, const uint32_t* name, int32_t size,
               bool decodes) const;

  Pattern patterns_[kMaxPatterns] = {};
  int32_t count_ = 0;
  bool has_only_ = false;
  uint32_t characters_[kMaxCharacters] = {};
  int32_t used_ = 0;
};

// Says to messages (unless null), for each --only pattern of selection that
// matches the name of none of the 118 entries of catalogue (kCatalogueSize
// bytes), that it matched nothing. Returns how many did not.
int32_t SayUnmatchedPatterns(const Selection& selection,
                             const uint8_t* catalogue,
                             const Messages* messages);

// Adds an --only (or, with exclude, --exclude) pattern to selection.
// Returns false, having said so, when the patterns would not fit.
bool AddPattern(const char* pattern, bool exclude, Selection* selection,
                const Messages& messages);

}  // namespace d88

#endif  // TOOL_CATALOGUE_SELECTION_H_
