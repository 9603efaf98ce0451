// The thread that the front ends search on, apart from the one that reads their input: a
// job handed over runs there, one at a time, while the front end goes on reading commands.
#pragma once

struct FrontEnd;

// Hands job(engine) to the search thread (made at the first call) and returns at once.
// Only when no job runs.
void BeginSearch(FrontEnd* engine, void (*job)(FrontEnd*));
// Blocks until the job handed over has returned; at once when none was.
void WaitForSearch();
// Readable (for poll) from the moment a job has returned until WaitForSearch.
int SearchDoneDescriptor();
// Ends the search thread, which must be idle (WaitForSearch first).
void EndSearchThread();
