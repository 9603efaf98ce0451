// The words of a command line and the numbers in them, as both front ends read them.
#pragma once

#include <cstddef>
#include <cstdint>

// Splits a line in place into words at blanks; a run of blanks is one separator, a tab is
// part of a word. Each word handed out is terminated where its blank was.
struct Words {
  char* cursor;

  // The next word, or null at the end of the line.
  char* Next();
  // Whether the next word is text (with any_case, without regard to case), leaving the line
  // as it is.
  bool NextIs(const char* text, bool any_case = false) const;
  // Whether no word is left.
  bool AtEnd() const;
  // The rest of the line from its next word on, uncut (empty at the end); the line is then done.
  char* Rest();
};

// A decimal integer at the start of a word: leading white space and one sign allowed.
struct Number {
  // The leading digits' value clamped to the 32-bit range; 0 for a word without them.
  int32_t value;
  // The word is that integer and nothing more, and it fits in 32 bits unclamped.
  bool whole;
};
Number ReadNumber(const char* word);

// The leading-digits rule of UCI values: "64MB" is 64, a word without digits 0.
inline int32_t LeadingNumber(const char* word) { return ReadNumber(word).value; }
// The whole-word rule of XBoard values: true, with *out set, for an integer in [lo, hi].
bool WholeNumber(const char* word, int32_t lo, int32_t hi, int32_t* out);

// Whether the first n characters of a and b are equal, ASCII letters without regard to case.
bool SameText(const char* a, const char* b, size_t n);
// Whether a and b are equal, ASCII letters without regard to case.
bool SameWord(const char* a, const char* b);
