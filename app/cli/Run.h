#pragma once

#include "app/cli/CommandLine.h"

// Carries out what the options ask for and returns the exit status: 0 when the window was
// closed or the passes ran out, 1 on a fault. Every fault is reported here.
int Run(const Options& options);
