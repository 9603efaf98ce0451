// Placeholders until the protocol layer lands; delete each as it is implemented.
#include "protocol/input.h"
#include "protocol/reports.h"
#include "protocol/uci.h"

#include <cstdlib>

void ReportCurrMove(Engine*, Move, int) {}
void ReportProgress(Engine*) {}
void ReportIteration(Engine*) {}
void ReportStatistics(Engine*) {}
void ReportBestMove(Engine*, Move, Move) {}
int ReadInputLine(char*, int) { return 0; }
int InputWaiting() { return 0; }
void UciLoop(Engine*) { std::exit(0); }
void HandleUciLine(Engine*) {}
void HandleDebugCommand(Engine*, const char*) {}
void PonderHit(Engine*) {}
void PollInput(Engine*) {}
void PrintUciAnnouncement() {}
void QuitEngine(Engine*) { std::exit(0); }
