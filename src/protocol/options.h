// The engine's options, once for both front ends: each row names an option, its type, its
// default and range, and what setting it does. UCI announces a row as `option name ...`,
// XBoard as `feature option="..."`; both look a row up by name and call its apply. A new
// option is one row of the table in options.cpp.
#pragma once

#include <cstdint>
#include <string>

struct FrontEnd;

enum class OptionType : uint8_t { BUTTON, CHECK, SPIN, COMBO, STRING };

// Which front ends offer a row, and the few ways a row departs from the rule of its type.
inline constexpr uint8_t OPTION_UCI = 1;
inline constexpr uint8_t OPTION_XBOARD = 2;
// A spin whose range is announced but not enforced: any integer is taken.
inline constexpr uint8_t OPTION_ANY_NUMBER = 4;
// UCI: accepted without a value and without effect; the words after the name are read as
// commands again, unless the next is "value", which ends the line.
inline constexpr uint8_t OPTION_UCI_NO_VALUE = 8;
// XBoard: a check value that is no integer switches the option off instead of being ignored.
inline constexpr uint8_t OPTION_XBOARD_UNREAD_IS_OFF = 16;
// XBoard announces a string as a file (-file) or a folder (-path) for the GUI's chooser.
inline constexpr uint8_t OPTION_FILE = 32;
inline constexpr uint8_t OPTION_PATH = 64;

// What setting an option has to tell the GUI (a file loaded or refused, say); each front end
// writes it in its protocol's form.
struct OptionReport {
  bool given = false;
  bool ok = true;
  std::string text;
};

// A value on its way to an option, read by the front end under its protocol's rules.
struct OptionValue {
  int32_t number;        // SPIN: the number; CHECK: 0 or 1; otherwise 0
  const char* text;      // COMBO, STRING: the value as given; otherwise the word read, or ""
  OptionReport* report;  // never null
};

struct OptionSpec {
  const char* name;         // the announced spelling (UCI)
  const char* xboard_name;  // under XBoard, when offered there
  OptionType type;
  int32_t default_value;    // SPIN; CHECK: 0 or 1
  int32_t min;
  int32_t max;
  // COMBO: the choices, null-terminated, the first the default.
  const char* const* choices;
  // STRING: the default, null for none.
  const char* (*default_text)();
  // Null: accepted without effect.
  void (*apply)(FrontEnd* engine, const OptionValue& value);
  uint8_t flags;
};

// The default of a STRING row as announced ("" for none).
inline const char* DefaultText(const OptionSpec& o) { return o.default_text != nullptr ? o.default_text() : ""; }

// The rows in the order of the announcements.
const OptionSpec* OptionsBegin();
const OptionSpec* OptionsEnd();

// The row that name names under XBoard (exactly, as the GUI echoes it), or null.
const OptionSpec* FindXBoardOption(const char* name);

// A text value without the blanks and carriage returns at its end (trimmed in place).
char* TrimmedText(char* text);

// Sizes the three tables to a memory budget of mb megabytes (XBoard's memory command): the
// caches keep their sizes where they leave the transposition table room, and the table takes
// the rest. Each table rounds up to a power of two, and the three together stay within mb
// wherever mb allows each its smallest size of 1 MB.
void FitTablesToMemory(FrontEnd* engine, int32_t mb);
// ucinewgame, Clear_Hash: the move histories and the three tables emptied.
void ClearTables(FrontEnd* engine);
