// Placeholders until the XBoard front end lands; delete each as it is implemented.
#include "protocol/xboard.h"

void HandleXBoardLine(Engine*) {}
Position* XBoardGamePosition(XBoardGame*) { return nullptr; }
void XBoardReportIteration(Engine*) {}
void XBoardReportBestMove(Engine*, Move, Move) {}
void XBoardReportStatistics(Engine*) {}
