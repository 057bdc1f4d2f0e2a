// What the process tells the shell, the script or the build system that
// started it when it ends.
#pragma once

enum class ExitStatus : int {
    // Everything asked for was done: every file converted, the help or the
    // version printed, the window closed.
    Success = 0,
    // A check before a run failed (an input, an output folder, a profile, a
    // setting out of range) or a file was not converted.
    Failure = 1,
    // The command line could not be parsed ("Incorrect number of parameters").
    Usage = 2,
};
