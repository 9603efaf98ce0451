// The UCI loop and command handler.
#pragma once

struct Engine;

[[noreturn]] void UciLoop(Engine* engine);
// Handles engine->input_line. While engine->searching is set (UciLoop sets it around Think),
// commands that would change the position, the tables or the search are ignored.
void HandleUciLine(Engine* engine);
// printposition, legalmoves, printhash. Returns 1 when word is one of them (also when a
// search is pending and it is therefore ignored), 0 for any other word.
int HandleDebugCommand(Engine* engine, const char* word);
void PonderHit(Engine* engine);
// Called at the search's check points: handles one waiting line, if any. End of input acts as quit.
void PollInput(Engine* engine);
// After an infinite or ponder search has ended by itself the protocol forbids a bestmove
// until stop or ponderhit: reads and handles lines (blocking) until one of them arrives.
// Clears stopped on entry and leaves it set; end of input and quit end the process.
void WaitForStopOrPonderHit(Engine* engine);
// Prints the id lines, the option lines and "uciok".
void PrintUciAnnouncement();
// Frees the tables and ends the process with status 0.
[[noreturn]] void QuitEngine(Engine* engine);
