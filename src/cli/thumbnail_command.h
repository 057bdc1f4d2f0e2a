// `tovrel --thumbnail IN OUT SIZE`, and the thumbnailer a file manager runs
// for DDS files, `tovrel-thumbnailer IN OUT SIZE`: a small program of its
// own with the same code, which loads neither Qt nor the conversion's
// libraries. Either runs beside any window or console run of the program:
// no single-instance lock, no configuration, no window.
#pragma once

#include <string>
#include <vector>

// `arguments` are IN, OUT and SIZE; anything else prints `usage`. Writes
// OUT or prints one "Error: ..." line on standard error; the exit code: 0
// when the thumbnail was written, 1 otherwise.
int makeThumbnail(const std::vector<std::string>& arguments, const std::string& usage);

// `parameters` as the program got them, the command first.
int runThumbnailCommand(const std::vector<std::string>& parameters);
