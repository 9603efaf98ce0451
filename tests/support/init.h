// One-time set-up of the process-wide tables for tests, with a fixed seed so keys repeat.
#pragma once

void InitEngineTablesOnce();
