/*
 * Cuts a command line into words and reads integers from them. The cursor only moves forward: Next
 * and Rest advance it, Next also writing terminators into the line, while NextIs and AtEnd look
 * ahead on a copy. WholeNumber adds a strict range check to ReadNumber, which clamps.
 */
#include "protocol/words.h"

#include <charconv>
#include <cstring>

char* Words::Next() {
  while (*cursor == ' ') ++cursor;
  if (*cursor == '\0') return nullptr;
  char* word = cursor;
  while (*cursor != ' ' && *cursor != '\0') ++cursor;
  // At the end of the line the cursor stays on the terminator, so later calls return null again.
  if (*cursor == ' ') *cursor++ = '\0';
  return word;
}

bool Words::NextIs(const char* text, bool any_case) const {
  const char* p = cursor;
  while (*p == ' ') ++p;
  const size_t n = std::strlen(text);
  const bool same = any_case ? SameText(p, text, n) : std::strncmp(p, text, n) == 0;
  // The word must end here too: "go" does not match "gone".
  return same && (p[n] == ' ' || p[n] == '\0');
}

bool Words::AtEnd() const {
  const char* p = cursor;
  while (*p == ' ') ++p;
  return *p == '\0';
}

char* Words::Rest() {
  while (*cursor == ' ') ++cursor;
  char* rest = cursor;
  cursor += std::strlen(cursor);
  return rest;
}

Number ReadNumber(const char* word) {
  const char* p = word;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  const char* end = p + std::strlen(p);
  uint64_t digits = 0;
  const auto [stop, error] = std::from_chars(p, end, digits);
  if (stop == p) return {0, false};
  // Beyond 2^64 or beyond 2^31: clamped either way.
  constexpr uint64_t LIMIT = uint64_t{1} << 31;
  // One past the limit is enough to fail the fit below: 2147483648 gives INT32_MAX and is not
  // whole, while -2147483648 still fits.
  const uint64_t magnitude = error == std::errc::result_out_of_range || digits > LIMIT ? LIMIT + 1 : digits;
  const int64_t v = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  const bool fits = v >= INT32_MIN && v <= INT32_MAX;
  const int32_t value = fits ? static_cast<int32_t>(v) : negative ? INT32_MIN : INT32_MAX;
  return {value, fits && stop == end};
}

bool WholeNumber(const char* word, int32_t lo, int32_t hi, int32_t* out) {
  if (word == nullptr) return false;
  const Number n = ReadNumber(word);
  if (!n.whole || n.value < lo || n.value > hi) return false;
  *out = n.value;
  return true;
}

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool SameText(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
    // Both texts ended together; reading on would pass their terminators.
    if (a[i] == '\0') return true;
  }
  return true;
}

bool SameWord(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (Lower(*a) != Lower(*b)) return false;
  // True only if both ended here, so a mere prefix fails.
  return *a == *b;
}
