#pragma once

#include "app/cli/CommandLine.h"

// --test: checks every level under the directories of the options, each in a process of its
// own and several at once, and reports them in the order of their names. Returns the exit
// status: 0 when every level passes, 1 when any fails, 2 when a directory does not exist or
// holds no level.
int RunLevelTest(const Options& options);
