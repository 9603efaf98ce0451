// The UCI loop and command handler.
#pragma once

struct FrontEnd;

[[noreturn]] void UciLoop(FrontEnd* engine);
// Handles engine->input_line, on the front end's thread. While a search is pending, commands
// that would change the position, the tables or the search are refused; stop and ponderhit
// become the search's signals. A go leaves stopped clear for the loop to start the search;
// quit sets quit_requested.
void HandleUciLine(FrontEnd* engine);
// Prints the id lines, the option lines and "uciok".
void PrintUciAnnouncement();
