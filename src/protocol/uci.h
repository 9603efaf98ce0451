// The UCI loop and command handler.
#pragma once

struct FrontEnd;

[[noreturn]] void UciLoop(FrontEnd* engine);
// Handles engine->input_line. While engine->searching is set (UciLoop sets it around Think),
// commands that would change the position, the tables or the search are ignored.
void HandleUciLine(FrontEnd* engine);
// After an infinite or ponder search has ended by itself the protocol forbids a bestmove
// until stop or ponderhit: reads and handles lines (blocking) until one of them arrives.
// Clears stopped on entry and leaves it set; end of input and quit end the process.
void WaitForStopOrPonderHit(FrontEnd* engine);
// Reads the next line into engine->input_line; end of input acts as quit.
void ReadUciLineOrQuit(FrontEnd* engine);
// Prints the id lines, the option lines and "uciok".
void PrintUciAnnouncement();
