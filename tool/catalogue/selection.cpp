// SPDX-License-Identifier: MIT

#include "tool/catalogue/selection.h"

#include <cstring>

#include "port/text.h"
#include "tool/catalogue/format.h"

namespace d88 {

namespace {

// Matches the set that starts at pattern[at] (just after its '[') against
// c. Sets *end to the index after its ']'; returns false with *end = -1
// when no ']' closes it.
bool MatchSet(const uint32_t* pattern, int32_t size, int32_t at, uint32_t c,
              int32_t* end) {
  bool negated = false;
  if (at < size && (pattern[at] == '!' || pattern[at] == '^')) {
    negated = true;
    ++at;
  }
  bool member = false;
  for (bool first = true; at < size; first = false) {
    // A ']' first in the set, even after the negation, is a member rather than the closer, so
    // "[]a]" holds ']' and 'a'.
    if (pattern[at] == ']' && !first) {
      *end = at + 1;
      return member != negated;
    }
    uint32_t low = pattern[at++];
    // A backslash makes the next character plain, in either end of a range.
    if (low == '\\' && at < size) low = pattern[at++];
    uint32_t high = low;
    // A '-' forms a range only when something other than ']' follows it, so "[a-]" holds 'a' and
    // '-'.
    if (at + 1 < size && pattern[at] == '-' && pattern[at + 1] != ']') {
      ++at;  // the '-'
      high = pattern[at++];
      if (high == '\\' && at < size) high = pattern[at++];
    }
    // The scan goes on after a hit so that *end still finds the closing ']'.
    if (low <= c && c <= high) member = true;
  }
  *end = -1;
  return false;
}

// An entry name is at most 9 bytes, so at most 9 characters.
constexpr int32_t kMaxNameCharacters = 16;

// Decodes the entry name (code page 932) into characters; *decodes becomes
// false when a byte does not decode. Returns how many characters it filled.
int32_t DecodeName(const char* name, uint32_t* characters, bool* decodes) {
  // Each step takes as many bytes as one character needs; 0xFFFD marks a byte that did not decode,
  // and decoding stops at kMaxNameCharacters characters.
  int32_t size = 0;
  *decodes = true;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(name);
  const int32_t length = static_cast<int32_t>(std::strlen(name));
  for (int32_t at = 0; at < length && size < kMaxNameCharacters; ++size) {
    at += port::DecodeCp932(bytes + at, length - at, &characters[size]);
    if (characters[size] == 0xFFFD) *decodes = false;
  }
  return size;
}

}  // namespace

// Compares whole characters with no wildcards; a name that does not decode, or an argument that
// did not decode into the room (a negative size), matches nothing.
bool NameMatches(const char* argument, const char* name) {
  uint32_t wanted[kMaxNameCharacters];
  const int32_t wanted_size =
      port::DecodeHostText(argument, wanted, kMaxNameCharacters);
  uint32_t characters[kMaxNameCharacters];
  bool decodes = true;
  const int32_t size = DecodeName(name, characters, &decodes);
  if (wanted_size < 0 || !decodes || wanted_size != size) return false;
  for (int32_t i = 0; i < size; ++i) {
    if (wanted[i] != characters[i]) return false;
  }
  return true;
}

bool WildcardMatch(const uint32_t* pattern, int32_t pattern_size,
                   const uint32_t* text, int32_t text_size) {
  int32_t p = 0;
  int32_t t = 0;
  // Where to go on after the latest '*', should what follows it fail: the
  // '*' then takes one more character.
  int32_t star = -1;
  int32_t star_text = 0;
  while (t < text_size) {
    if (p < pattern_size) {
      const uint32_t c = pattern[p];
      if (c == '*') {
        // '*' first matches no characters; star and star_text record where to resume.
        star = ++p;
        star_text = t;
        continue;
      }
      if (c == '?') {
        ++p;
        ++t;
        continue;
      }
      // A set that does not hold text[t] falls to the retry below, as does an unclosed '[' against
      // any character but '['.
      if (c == '[') {
        int32_t end = -1;
        const bool member =
            MatchSet(pattern, pattern_size, p + 1, text[t], &end);
        if (end >= 0) {
          if (member) {
            p = end;
            ++t;
            continue;
          }
        } else if (text[t] == '[') {  // unclosed: a plain '['
          ++p;
          ++t;
          continue;
        }
      } else {
        int32_t literal = p;
        // A backslash makes the next character plain; a backslash at the pattern's end matches a
        // backslash.
        if (c == '\\' && p + 1 < pattern_size) literal = p + 1;
        if (pattern[literal] == text[t]) {
          p = literal + 1;
          ++t;
          continue;
        }
      }
    }
    // The latest '*' takes one more character: for "*B" against "AB", 'B' fails against 'A', so p
    // returns to 1 and t to 1, and 'B' then matches.
    if (star < 0) return false;
    p = star;
    t = ++star_text;
  }
  while (p < pattern_size && pattern[p] == '*') ++p;
  return p == pattern_size;
}

// Every pattern's characters share characters_, each recording its start and size. A full list, or
// text that does not decode into the room left, returns false with count_ and used_ unchanged.
bool Selection::Add(const char* pattern, bool exclude) {
  if (count_ == kMaxPatterns) return false;
  const int32_t size = port::DecodeHostText(pattern, characters_ + used_,
                                            kMaxCharacters - used_);
  if (size < 0) return false;
  patterns_[count_++] = {pattern, used_, size, exclude};
  used_ += size;
  // Once any pattern includes, a name must match one of them to be chosen.
  if (!exclude) has_only_ = true;
  return true;
}

bool Selection::Matches(const Pattern& pattern, const uint32_t* name,
                        int32_t size, bool decodes) const {
  const uint32_t* characters = characters_ + pattern.start;
  // A name that does not decode is matched only by a nonempty pattern of nothing but '*': "*"
  // matches it, while "" and "?*" do not.
  if (!decodes) {
    for (int32_t i = 0; i < pattern.size; ++i) {
      if (characters[i] != '*') return false;
    }
    return pattern.size > 0;
  }
  return WildcardMatch(characters, pattern.size, name, size);
}

// Only include patterns are noted, and matched is never cleared, so it gathers across calls.
void Selection::NoteMatches(const char* name, bool* matched) const {
  uint32_t characters[kMaxNameCharacters];
  bool decodes = true;
  const int32_t size = DecodeName(name, characters, &decodes);
  for (int32_t i = 0; i < count_; ++i) {
    if (!patterns_[i].exclude &&
        Matches(patterns_[i], characters, size, decodes)) {
      matched[i] = true;
    }
  }
}

bool Selection::Selects(const char* name) const {
  uint32_t characters[kMaxNameCharacters];
  bool decodes = true;
  const int32_t size = DecodeName(name, characters, &decodes);
  // With no include patterns every name starts chosen; otherwise one must match. Any matching
  // exclude then rejects it: given include "A*" and exclude "AB", "AC" is chosen and "AB" is not.
  bool chosen = !has_only_;
  for (int32_t i = 0; i < count_ && !chosen; ++i) {
    chosen = !patterns_[i].exclude &&
             Matches(patterns_[i], characters, size, decodes);
  }
  for (int32_t i = 0; i < count_ && chosen; ++i) {
    chosen = !patterns_[i].exclude ||
             !Matches(patterns_[i], characters, size, decodes);
  }
  return chosen;
}

int32_t SayUnmatchedPatterns(const Selection& selection,
                             const uint8_t* catalogue,
                             const Messages* messages) {
  bool matched[Selection::kMaxPatterns] = {};
  // Unused entries are decoded too; their all-zero names read as empty text, which a pattern of
  // nothing but '*' matches.
  for (int32_t i = 0; i < kCatalogueEntryCount; ++i) {
    CatalogueEntry entry;
    DecodeCatalogueEntry(CatalogueEntryBytes(catalogue, i), &entry);
    selection.NoteMatches(entry.name, matched);
  }
  int32_t unmatched = 0;
  for (int32_t i = 0; i < selection.pattern_count(); ++i) {
    // Only patterns that IsOnly reports are counted; a null messages just counts.
    if (!selection.IsOnly(i) || matched[i]) continue;
    if (messages != nullptr) {
      messages->Say(MessageId::kPatternUnmatched,
                    {MessageArg::User(selection.pattern(i))});
    }
    ++unmatched;
  }
  return unmatched;
}

bool AddPattern(const char* pattern, bool exclude, Selection* selection,
                const Messages& messages) {
  // Every failure of Add is reported as kTooManyPatterns with the kMaxPatterns limit.
  if (selection->Add(pattern, exclude)) return true;
  messages.Say(MessageId::kTooManyPatterns,
               {MessageArg::Number(Selection::kMaxPatterns)});
  return false;
}

}  // namespace d88
