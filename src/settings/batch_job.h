// The one record of the current run, and the progress record the worker
// shares with its controller.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "settings/choices.h"

struct WatermarkFont;  // created by the controller before a run (engine/watermark_font.h)

struct BatchJob {
    // The files to convert, keyed by path and visited in path order, each
    // with its subfolder below the input folder ("" for a file given
    // directly).
    std::map<std::string, std::string> files;

    // Run parameters set by the command line.
    bool cliMode = false;
    RunMode runMode = RunMode::Normal;
    std::string inputArgument;  // the text given with -I
    bool quiet = false;
    // A folder or pattern run: each failed file gets a line with its reason.
    bool lineForEachFailure = false;

    // Job-wide values filled by the controller.
    std::string outputFolder;    // ends with "/"
    std::string outputExtension; // "dds"
    int targetBitDepth = 0;
    bool autoBitDepth = false;
    const WatermarkFont* watermarkFont = nullptr;

    // Numbers behind %rnd% and %n%.
    int randomNumber = 1;
    int sequenceNumber = 1;

    // The file in hand, filled by the worker and convertFile.
    std::string inputPath;
    std::string inputSubfolder;
    int sourceBitDepth = 0;
    int finalWidth = 0;
    int finalHeight = 0;
    std::string outputPath;
    std::string tempPath;

    // Set by a run of several files, which names its outputs one at a time
    // in path order: asked for the output path once the picture is ready to
    // be stored; "" when the file must not be stored. Without it the file
    // names its own output.
    std::function<std::string(BatchJob&)> nameOutput;
};

// A file of the run that was not converted, and why, in the console's words.
struct FailedFile {
    std::string path;
    std::string reason;
};

struct BatchProgress {
    std::mutex mutex;  // guards the five fields below
    std::int32_t currentIndex = 0;
    std::string currentFile;
    std::int64_t lastFileMillis = 0;
    std::int32_t fileCount = 0;
    std::vector<FailedFile> failures;  // in path order
    // Written by the controller under the mutex, read by the worker without it.
    std::atomic<bool> running{false};
};

// Empties the file set and every text, clears the depths and cliMode, draws
// a new random number and restarts the running number at 1. finalWidth and
// finalHeight keep the values of the last conversion.
void resetBatchJob(BatchJob& job);

// A uniform random integer from 1 to 99999 (the value behind %rnd%).
int drawRandomNumber();
