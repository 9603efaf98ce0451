// The UCI loop and command handler.
#pragma once

struct Engine;

[[noreturn]] void UciLoop(Engine* engine);
void HandleUciLine(Engine* engine);
void HandleDebugCommand(Engine* engine, const char* word);
void PonderHit(Engine* engine);
void PollInput(Engine* engine);
// Prints the id lines, the option lines and "uciok".
void PrintUciAnnouncement();
// Frees the tables and ends the process with status 0.
[[noreturn]] void QuitEngine(Engine* engine);
