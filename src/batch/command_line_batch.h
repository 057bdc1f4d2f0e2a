// The console run: checks the run parameters and settings, prints the debug
// summary, imports the input file (or the files of a folder or pattern),
// converts them on the worker thread and prints the outcome.
#pragma once

#include "batch/log_sink.h"
#include "settings/batch_job.h"
#include "settings/exit_status.h"
#include "settings/settings.h"

// Relative paths of the run (the input, the output folder, the watermark
// picture) are taken from the working folder. Success when every file was
// converted; Failure when a check fails or a file is not converted (or none
// was imported). Every failure is a line sent to `print`, as are the
// summary, the progress texts and the worker's per-file log.
ExitStatus RunCommandLineBatch(BatchJob& job, const ConversionSettings& settings, bool quiet, LogSink print);
