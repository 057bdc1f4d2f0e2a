// The one way out of the process: every path, console or window, ends here
// with its exit status.
#pragma once

#include "settings/exit_status.h"

// Registers a clean-up step (closing windows, fonts, the network library...)
// that endProgram runs; steps run in the reverse order of registration.
void addProgramEndStep(void (*step)());

// Runs the clean-up steps, releases the single-instance lock (when this
// process holds it) and ends the process with the status. Does not write
// the configuration file.
[[noreturn]] void endProgram(ExitStatus status = ExitStatus::Success);
