// The protocol toolkit: the tokenizer, the number rules of both front ends, and the option
// table's rows.
#include "protocol/words.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <set>
#include <string>

#include "protocol/options.h"

namespace {

// Checks the parsing helpers and the option table they serve, without starting an engine. The word
// tests walk one line from front to back through a single reader, so each expectation depends on
// the calls before it. The number tests run one table of words through the lenient and the strict
// readers. The last test visits every table row, gathers the names per protocol to find
// duplicates, and looks each XBoard name up again.
TEST(Words, SplitsAtRunsOfBlanksAndHandsOutTheRest) {
  char line[] = "  setoption  name\tx  Move Overhead value 5 ";
  Words words{line};
  EXPECT_STREQ(words.Next(), "setoption");
  // NextIs only peeks: the same word is still there for Next two lines on. The tab stays inside
  // the word, since only spaces split here.
  EXPECT_TRUE(words.NextIs("name\tx"));
  EXPECT_FALSE(words.NextIs("name"));
  EXPECT_STREQ(words.Next(), "name\tx");
  EXPECT_TRUE(words.NextIs("move", true));
  EXPECT_FALSE(words.NextIs("move"));
  // Rest skips the blanks before the text but keeps the trailing one, and uses up the line, so
  // Next then returns null.
  EXPECT_STREQ(words.Rest(), "Move Overhead value 5 ");
  EXPECT_EQ(words.Next(), nullptr);
}

TEST(Numbers, LeadingDigitsClampedAndWholeWords) {
  struct Case {
    const char* word;
    int32_t value;
    bool whole;
  };
  // whole is false when text follows the digits, when there are none, or when the value was
  // clamped: 2147483648 is one above INT32_MAX, so it reads as INT32_MAX and not whole.
  const Case cases[] = {
      {"64", 64, true},
      {"64MB", 64, false},
      {"64\r", 64, false},
      {"abc", 0, false},
      {"", 0, false},
      {"-", 0, false},
      {"+7", 7, true},
      {"+-7", 0, false},
      {"\t12", 12, true},
      {"-0", 0, true},
      {"007", 7, true},
      {"2147483647", INT32_MAX, true},
      {"2147483648", INT32_MAX, false},
      {"-2147483648", INT32_MIN, true},
      {"-2147483649", INT32_MIN, false},
      {"99999999999999999999999999", INT32_MAX, false},
      {"-99999999999999999999999999x", INT32_MIN, false},
      {"1e5", 1, false},
  };
  for (const Case& c : cases) {
    const Number n = ReadNumber(c.word);
    EXPECT_EQ(n.value, c.value) << c.word;
    EXPECT_EQ(n.whole, c.whole) << c.word;
    EXPECT_EQ(LeadingNumber(c.word), c.value) << c.word;
  }
  int32_t v = -1;
  EXPECT_TRUE(WholeNumber("8192", 1, 8192, &v));
  EXPECT_EQ(v, 8192);
  EXPECT_FALSE(WholeNumber("8193", 1, 8192, &v));
  EXPECT_FALSE(WholeNumber("0", 1, 8192, &v));
  EXPECT_FALSE(WholeNumber("64MB", 1, 8192, &v));
  EXPECT_FALSE(WholeNumber(nullptr, 1, 8192, &v));
  // Still 8192 from the first call: a refused word leaves the output untouched.
  EXPECT_EQ(v, 8192);
}

TEST(Words, SameWordIgnoresTheCaseOfLettersOnly) {
  EXPECT_TRUE(SameWord("UCI_Elo", "uci_elo"));
  EXPECT_TRUE(SameWord("TRUE", "true"));
  EXPECT_FALSE(SameWord("Hash", "Hash2"));
  EXPECT_FALSE(SameWord("Hash", "Has"));
  // '[' and '{' differ by 0x20, just as 'A' and 'a' do, so folding case by that bit alone would
  // wrongly match them.
  EXPECT_FALSE(SameWord("a[", "A{"));
  EXPECT_TRUE(SameText("Move Overhead", "move", 4));
}

// What a new row must keep: a name no other row has under its protocol, a default within
// its range, choices for a combo, an effect for a button.
TEST(OptionTable, RowsAreWellFormed) {
  std::set<std::string> uci, xboard;
  for (const OptionSpec* o = OptionsBegin(); o != OptionsEnd(); ++o) {
    SCOPED_TRACE(o->name);
    ASSERT_NE(o->name, nullptr);
    EXPECT_NE(o->flags & (OPTION_UCI | OPTION_XBOARD), 0);
    std::string lower;
    // Lower-cased so that UCI names differing only in case count as duplicates; XBoard names are
    // compared as written.
    for (const char* c = o->name; *c != '\0'; ++c) lower += static_cast<char>(std::tolower(*c));
    if (o->flags & OPTION_UCI) {
      EXPECT_TRUE(uci.insert(lower).second);
    }
    if (o->flags & OPTION_XBOARD) {
      ASSERT_NE(o->xboard_name, nullptr);
      // An equals sign ends the name in "option NAME=VALUE", so a name cannot contain one.
      EXPECT_EQ(std::strchr(o->xboard_name, '='), nullptr);
      EXPECT_TRUE(xboard.insert(o->xboard_name).second);
      EXPECT_EQ(FindXBoardOption(o->xboard_name), o);
    }
    switch (o->type) {
      case OptionType::SPIN:
      case OptionType::CHECK:
        EXPECT_LE(o->min, o->default_value);
        EXPECT_LE(o->default_value, o->max);
        break;
      case OptionType::COMBO:
        ASSERT_NE(o->choices, nullptr);
        EXPECT_NE(o->choices[0], nullptr);
        break;
      case OptionType::STRING:
        EXPECT_NE(o->default_text, nullptr);
        break;
      case OptionType::BUTTON:
        EXPECT_NE(o->apply, nullptr);
        break;
    }
  }
  EXPECT_EQ(FindXBoardOption("Hash"), nullptr);  // XBoard's name is Transposition_Table_MB
}

}  // namespace
