/*
 * Parses config text into a list of track removals. The text is split into lines, blank and
 * comment lines are skipped, and each section header decides whether the lines under it are
 * removals. Lines under a header that matches "removetracks" (case-insensitive) go through
 * ParseRemoval, which splits key and value, checks the index and the parts word, and builds a
 * message with Quote when a check fails. The first bad line stops the whole parse with an empty
 * list and a line number, so a caller gets either every removal or none.
 */
#include "track_config.h"

#include <string_view>
#include <utility>

namespace {

constexpr char kRemoveTracksSection[] = "removetracks";
// Messages quote at most 48 bytes of a line and add "..." after a longer one.
constexpr size_t kQuotedLength = 48;
constexpr char kRemovalForm[] = "expected <sequence>.<track index>=all|trans|rot";

// Only space and tab count as blanks, because CR and LF are already taken off when lines are
// split.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// ASCII-only lowercasing: bytes outside A-Z pass through unchanged, so the result does not depend
// on the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// The text for a message: cut to a readable length, control bytes shown as '?'.
std::string Quote(std::string_view text) {
  std::string quoted = "\"";
  for (size_t i = 0; i < text.size() && i < kQuotedLength; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    quoted += c < 0x20 || c == 0x7F ? '?' : text[i];
  }
  if (text.size() > kQuotedLength) quoted += "...";
  return quoted + "\"";
}

// A track index: decimal digits only, below 2^32.
bool ParseIndex(std::string_view text, uint32_t* index) {
  if (text.empty()) return false;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Checking after each digit keeps value at most UINT32_MAX*10+9, which fits in 64 bits.
    // "4294967296" fails at its last digit, "007" gives 7, and a sign or an inner blank is
    // rejected.
    if (value > UINT32_MAX) return false;
  }
  *index = static_cast<uint32_t>(value);
  return true;
}

bool ParseParts(std::string_view text, uint8_t* parts) {
  if (EqualNoCase(text, "all")) *parts = kRemoveAll;
  else if (EqualNoCase(text, "trans")) *parts = kRemovePosition;
  else if (EqualNoCase(text, "rot")) *parts = kRemoveRotation;
  else return false;
  return true;
}

// One `<sequence>.<track index>=all|trans|rot` line (already trimmed).
bool ParseRemoval(std::string_view line, TrackRemoval* removal, std::string* reason) {
  const size_t equals = line.find('=');
  // Without '=' the key is empty, so the missing '=' and the missing '.' produce the same message.
  // rfind takes the last dot, so "a.b.3=all" gives the sequence "a.b" and the index "3".
  const std::string_view key = Trim(line.substr(0, equals == std::string_view::npos ? 0 : equals));
  const size_t dot = key.rfind('.');
  if (equals == std::string_view::npos || dot == std::string_view::npos) {
    *reason = Quote(line) + ": " + kRemovalForm;
    return false;
  }
  const std::string_view sequence = Trim(key.substr(0, dot));
  const std::string_view index = Trim(key.substr(dot + 1));
  // Everything after the first '=' is the value, so a second '=' ends up in it and fails
  // ParseParts.
  const std::string_view value = Trim(line.substr(equals + 1));
  if (sequence.empty()) {
    *reason = Quote(line) + ": the sequence name is empty";
    return false;
  }
  // On a later failure, removal may already hold a track or parts value; the caller discards it.
  if (!ParseIndex(index, &removal->track)) {
    *reason = Quote(line) + ": the track index " + Quote(index) + " is not a whole number below 4294967296";
    return false;
  }
  if (!ParseParts(value, &removal->parts)) {
    *reason = Quote(line) + ": " + Quote(value) + " is not all, trans or rot";
    return false;
  }
  // The sequence name is copied into the string, so the removal does not point into the caller's
  // text.
  removal->sequence = std::string(sequence);
  return true;
}

}  // namespace

bool ParseTrackConfig(const char* text, uint64_t size, std::vector<TrackRemoval>* removals,
                      TrackConfigFault* fault) {
  // Cleared first, so a reused vector holds only this text's entries, including when the text is
  // empty.
  removals->clear();
  std::string_view rest(text, static_cast<size_t>(size));
  // Editors on some systems start a text file with a byte order mark.
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  bool inSection = false;
  bool inRemoveTracks = false;
  // Counts every physical line, blank and comment lines too, so fault.line matches the line number
  // an editor shows, counting from 1.
  uint32_t number = 0;
  // Each fault empties the list, so the caller never sees a partial result.
  auto fail = [&](std::string reason) {
    removals->clear();
    fault->line = number;
    fault->reason = std::move(reason);
    return false;
  };
  while (!rest.empty()) {
    ++number;
    // Lines end at "\n", "\r\n" or a lone "\r".
    const size_t end = rest.find_first_of("\r\n");
    const std::string_view raw = rest.substr(0, end);
    if (end == std::string_view::npos) {
      rest = std::string_view();
    } else {
      const bool pair = rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n';
      // A "\r\n" pair is taken as one terminator, so "a\r\nb" is two lines and "a\n\nb" is three.
      // A trailing terminator adds no empty line, because the loop stops once rest is empty.
      rest.remove_prefix(end + (pair ? 2 : 1));
    }
    // Checked on the untrimmed line, so a NUL byte anywhere on the line fails it.
    if (raw.find('\0') != std::string_view::npos) return fail("the line holds a NUL byte: not a text file");
    const std::string_view line = Trim(raw);
    // Comment markers count only at the start of the trimmed line, so "x ; y" is not a comment.
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      // A lone "[" fails here, because its last byte is also '['. "[]" passes with an empty
      // section name.
      if (line.back() != ']') return fail(Quote(line) + ": the section header has no closing \"]\"");
      inSection = true;
      // Each header resets the flag, so a later section ends [RemoveTracks], and a repeated
      // [RemoveTracks] section is read again.
      inRemoveTracks = EqualNoCase(Trim(line.substr(1, line.size() - 2)), kRemoveTracksSection);
      continue;
    }
    if (!inSection) return fail(Quote(line) + ": the line stands before the first section");
    // Lines in other sections are never parsed, so any syntax there is accepted.
    if (!inRemoveTracks) continue;
    TrackRemoval removal;
    std::string reason;
    if (!ParseRemoval(line, &removal, &reason)) return fail(reason);
    // The line number is stored so that later resolution faults can point at the line.
    removal.line = number;
    removals->push_back(std::move(removal));
  }
  return true;
}
