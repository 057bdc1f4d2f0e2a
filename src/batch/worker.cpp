#include "batch/worker.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <limits>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/convert.h"
#include "engine/base/naming.h"
#include "engine/png/signature.h"
#include "settings/choices.h"
#include "settings/file_handle.h"
#include "settings/paths.h"
#include "settings/text.h"

namespace {

// A successful file never reports less than one second, so the window's
// remaining-time estimate does not jump around for tiny files.
constexpr std::int64_t kMinimumFileMillis = 1000;

std::int64_t tickMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void publishFile(BatchProgress& progress, std::int32_t index, const std::string& path, std::int64_t millis) {
    std::lock_guard lock(progress.mutex);
    progress.currentIndex = index;
    progress.currentFile = path;
    progress.lastFileMillis = millis;
}

bool setModificationTime(const std::string& path, timespec modified) {
    timespec times[2]{};
    times[0].tv_nsec = UTIME_OMIT;  // access time stays
    times[1] = modified;
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool keepWrittenTime(const BatchJob&, const ConversionSettings&) { return true; }

// The input's own modification time, nanoseconds included. A trip through
// a local date value could not tell the two 02:30s of the night the clocks
// go back apart, and would move the file by an hour.
bool copyInputTime(const BatchJob& job, const ConversionSettings&) {
    struct stat info {};
    return stat(job.inputPath.c_str(), &info) == 0 && setModificationTime(job.outputPath, info.st_mtim);
}

bool setCustomTime(const BatchJob& job, const ConversionSettings& settings) {
    if (!isValidLocalDate(settings.CustomTimestamp)) return false;
    return setModificationTime(job.outputPath, timespec{fileTimeFromLocalDate(settings.CustomTimestamp), 0});
}

// By File Timestamp value: how the output gets its time.
using TimestampRule = bool (*)(const BatchJob&, const ConversionSettings&);
constexpr TimestampRule kTimestampRules[] = {keepWrittenTime, copyInputTime, setCustomTime};

}  // namespace

void prepareProgress(BatchProgress& progress) {
    std::lock_guard lock(progress.mutex);
    progress.currentIndex = 0;
    progress.currentFile.clear();
    progress.lastFileMillis = 0;
    progress.fileCount = 0;
    progress.running = true;
}

void stopWorker(BatchProgress& progress) {
    std::lock_guard lock(progress.mutex);
    progress.running = false;
}

ProgressSnapshot readProgress(BatchProgress& progress) {
    std::lock_guard lock(progress.mutex);
    return {progress.currentIndex, progress.currentFile, progress.lastFileMillis};
}

std::int32_t convertedCount(BatchProgress& progress) {
    std::lock_guard lock(progress.mutex);
    return progress.fileCount;
}

bool isValidLocalDate(std::int64_t localDate) {
    return localDate >= 0 && localDate <= std::numeric_limits<std::int32_t>::max();
}

bool applyOutputTimestamp(const BatchJob& job, const ConversionSettings& settings) {
    if (settings.FileTimestamp >= std::size(kTimestampRules)) return true;
    return kTimestampRules[settings.FileTimestamp](job, settings);
}

namespace {

// What the workers of one run share. Files are taken in path order and
// finished in path order: a file's turn comes when every file before it is
// done, and only in its turn is its output named (so %n% counts in path
// order and the first of two files with the same output name is the one
// written) and are its lines printed (so they never mix with another
// file's).
struct SharedRun {
    SharedRun(const ConversionSettings& runSettings, BatchProgress& runProgress) : settings(runSettings), progress(runProgress) {}
    const ConversionSettings& settings;
    BatchProgress& progress;
    LogSink log = nullptr;       // the caller's sink; nullptr prints nothing
    bool debugLog = false;       // the per-file log of a debug console run
    bool printDirectly = false;  // a run of one file prints as it goes
    unsigned workers = 1;
    std::vector<std::pair<std::string, std::string>> files;  // path, subfolder
    std::set<std::pair<dev_t, ino_t>> inputIds;              // no output replaces an input

    std::mutex mutex;  // guards everything below
    std::condition_variable turnPassed;
    std::size_t nextFile = 0;
    std::size_t turn = 0;
    int sequenceNumber = 1;
    std::int32_t converted = 0;
    std::int64_t millis = 0;
    std::map<std::string, std::string> claimedOutputs;  // output path -> the input writing it
    BatchJob lastConverted;  // the job as it was after the last file written
    bool anyConverted = false;
};

// One file in the hands of a worker.
struct FileRun {
    std::size_t index = 0;
    BatchJob job;
    std::vector<std::string> lines;  // held until the file's turn
    std::string reason;              // why it failed, when it did
    bool skipped = false;
    bool hasTurn = false;
};

void printLine(SharedRun& run, FileRun& file, std::string line) {
    if (!run.log) return;
    if (run.printDirectly)
        run.log(line);
    else
        file.lines.push_back(std::move(line));
}

std::pair<dev_t, ino_t> fileId(const struct stat& info) { return {info.st_dev, info.st_ino}; }

std::set<std::pair<dev_t, ino_t>> inputIdsOf(const BatchJob& job) {
    std::set<std::pair<dev_t, ino_t>> ids;
    struct stat info {};
    for (const auto& entry : job.files)
        if (stat(entry.first.c_str(), &info) == 0) ids.insert(fileId(info));
    return ids;
}

// Why the input cannot be read as a file; "" when it can.
std::string unreadableReason(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? "no such file" : errno == ELOOP ? "a loop of links" : "cannot be read";
    if (!S_ISREG(info.st_mode)) return "not a regular file";
    if (!openRegularFile(path)) return "cannot be read";
    return {};
}

// Whether the name template gives the same name whatever the picture, the
// clock and the run: only then can an existing output be known before the
// file is converted.
bool nameKnownBeforeConverting(const ConversionSettings& settings) {
    constexpr std::size_t kNameAndExtensionPlaceholders = 7;  // %filename% ... %ext[t]%
    const std::string mask = toLowerText(settings.FilenameMask);
    for (std::size_t i = kNameAndExtensionPlaceholders; i < kPlaceholders.size(); ++i)
        if (mask.find(kPlaceholders[i]) != std::string::npos) return false;
    return true;
}

// An output at least as new as its input (equal when File Timestamp copies
// the input's time to it).
bool isUpToDate(const std::string& output, const std::string& input) {
    struct stat out {}, in {};
    if (stat(output.c_str(), &out) != 0 || !S_ISREG(out.st_mode) || stat(input.c_str(), &in) != 0) return false;
    return std::pair(out.st_mtim.tv_sec, out.st_mtim.tv_nsec) >= std::pair(in.st_mtim.tv_sec, in.st_mtim.tv_nsec);
}

// A text watermark showing the running number or the size of the picture
// before it carries a value from the previous file into the next one, so
// such a run converts one file at a time.
bool needsOneFileAtATime(const ConversionSettings& settings) {
    if (choiceOf<WatermarkKind>(settings.DoWatermark) != WatermarkKind::Text) return false;
    const std::string text = toLowerText(settings.Text);
    for (std::string_view carried : {"%n%", "%width%", "%height%", "%bpp%"})
        if (text.find(carried) != std::string::npos) return true;
    return false;
}

void waitForTurn(SharedRun& run, FileRun& file, std::unique_lock<std::mutex>& lock) {
    run.turnPassed.wait(lock, [&] { return run.turn == file.index; });
    file.hasTurn = true;
}

// The input's subfolder below the output folder is made as needed; a
// folder that only the name template names is not.
bool makeOutputFolders(const BatchJob& job, const ConversionSettings& settings) {
    if (!settings.KeepSubfolders || job.inputSubfolder.empty()) return true;
    const std::string folder = job.outputFolder + job.inputSubfolder;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return fileSizeQuery(folder) == -2;
}

// The output's name, given in the file's turn; "" (with the reason) when
// it may not be written.
std::string nameOutputInTurn(SharedRun& run, FileRun& file, BatchJob& job) {
    std::unique_lock lock(run.mutex);
    waitForTurn(run, file, lock);
    job.sequenceNumber = run.sequenceNumber;
    const std::string path = buildOutputPath(job, run.settings);
    if (const auto claimed = run.claimedOutputs.find(path); claimed != run.claimedOutputs.end()) {
        file.reason = "same output " + path + " as " + claimed->second;
        return {};
    }
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0 && run.inputIds.contains(fileId(existing))) {
        file.reason = "its output " + path + " is an input file";
        return {};
    }
    if (!makeOutputFolders(job, run.settings)) {
        file.reason = "cannot make the folder " + job.outputFolder + job.inputSubfolder;
        return {};
    }
    run.claimedOutputs.emplace(path, job.inputPath);
    return path;
}

// A file skipped by --update still claims its output, so a second input
// with the same output name is reported rather than skipped.
bool skipAsUpToDate(SharedRun& run, FileRun& file) {
    if (!run.settings.UpdateOnly || !nameKnownBeforeConverting(run.settings)) return false;
    const std::string output = buildOutputPath(file.job, run.settings);
    if (!isUpToDate(output, file.job.inputPath)) return false;
    std::unique_lock lock(run.mutex);
    waitForTurn(run, file, lock);
    if (const auto claimed = run.claimedOutputs.find(output); claimed != run.claimedOutputs.end()) {
        file.reason = "same output " + output + " as " + claimed->second;
        return true;
    }
    run.claimedOutputs.emplace(output, file.job.inputPath);
    file.job.outputPath = output;
    file.skipped = true;
    return true;
}

// Converts the file; its turn is taken when naming its output, or after
// the conversion failed before that.
bool convertInTurn(SharedRun& run, FileRun& file) {
    if (skipAsUpToDate(run, file)) return file.skipped;
    file.reason = unreadableReason(file.job.inputPath);
    if (!file.reason.empty()) return false;
    file.job.nameOutput = [&run, &file](BatchJob& job) { return nameOutputInTurn(run, file, job); };
    const bool converted = convertFile(file.job, run.settings);
    file.job.nameOutput = nullptr;
    if (!converted && file.reason.empty())
        file.reason = file.job.outputPath.empty() ? "not a PNG picture, or a damaged one" : "cannot write " + file.job.outputPath;
    return converted;
}

// In the file's turn: counts it, prints its lines and passes the turn on.
void finishInTurn(SharedRun& run, FileRun& file, bool converted, std::int64_t millis) {
    std::unique_lock lock(run.mutex);
    if (!file.hasTurn) waitForTurn(run, file, lock);
    if (converted) {
        ++run.converted;
        if (!file.skipped) {
            ++run.sequenceNumber;
            run.millis = std::max(millis / run.workers, kMinimumFileMillis);
            run.lastConverted = file.job;
            run.anyConverted = true;
        }
    } else {
        run.millis = 0;
    }
    {
        // The time of the file just finished, spread over the workers, is
        // what each further file is expected to take.
        std::lock_guard progressLock(run.progress.mutex);
        run.progress.lastFileMillis = run.millis;
        if (!converted) run.progress.failures.push_back({file.job.inputPath, file.reason});
    }
    if (run.log) {
        for (const std::string& line : file.lines) run.log(line);
        if (file.skipped && !file.job.quiet) run.log("Up to date, skipped: " + file.job.inputPath);
        if (!converted && file.job.lineForEachFailure) run.log("Error: " + file.job.inputPath + ": " + file.reason);
    }
    ++run.turn;
    run.turnPassed.notify_all();
}

// Takes the next file in path order, or nothing when the run is stopped or
// every file is taken.
bool takeNextFile(SharedRun& run, const BatchJob& job, FileRun& file) {
    std::lock_guard lock(run.mutex);
    if (!run.progress.running || run.nextFile == run.files.size()) return false;
    file = FileRun{};
    file.index = run.nextFile++;
    file.job = job;
    file.job.files.clear();
    file.job.inputPath = run.files[file.index].first;
    file.job.inputSubfolder = run.files[file.index].second;
    // What a watermark shows, as the previous file left it; the name takes
    // the number again in the file's turn.
    file.job.sequenceNumber = run.sequenceNumber;
    if (run.anyConverted) {
        file.job.finalWidth = run.lastConverted.finalWidth;
        file.job.finalHeight = run.lastConverted.finalHeight;
        file.job.targetBitDepth = run.lastConverted.targetBitDepth;
    }
    if (file.index > 0) file.job.randomNumber = drawRandomNumber();
    publishFile(run.progress, static_cast<std::int32_t>(file.index + 1), file.job.inputPath, run.millis);
    return true;
}

void convertFiles(SharedRun& run, const BatchJob& job) {
    FileRun file;
    while (takeNextFile(run, job, file)) {
        if (run.debugLog) {
            printLine(run, file, "Processing: " + file.job.inputPath);
            printLine(run, file, "File Format: " + identifyFileFormat(file.job.inputPath));
        }
        const std::int64_t start = tickMillis();
        const bool converted = convertInTurn(run, file);
        if (run.debugLog && !file.skipped)
            printLine(run, file, converted ? "[OK] Saving As: " + file.job.outputPath : "[ERROR] Unable to convert the file!");
        if (converted && !file.skipped) applyOutputTimestamp(file.job, run.settings);
        finishInTurn(run, file, converted, std::max(tickMillis() - start, kMinimumFileMillis));
    }
}

// Two workers on two cores, one for a single file or where the files
// depend on each other.
unsigned workerCount(const BatchJob& job, const ConversionSettings& settings) {
    if (job.files.size() < 2 || needsOneFileAtATime(settings) || std::thread::hardware_concurrency() == 1) return 1;
    return 2;
}

}  // namespace

int ConversionWorker(BatchJob& job, const ConversionSettings& settings, BatchProgress& progress, LogSink log) {
    SharedRun run(settings, progress);
    run.log = log;
    run.debugLog = job.cliMode && job.runMode == RunMode::Debug;
    run.printDirectly = job.files.size() == 1;
    run.inputIds = inputIdsOf(job);
    run.files.assign(job.files.begin(), job.files.end());
    run.sequenceNumber = job.sequenceNumber;
    {
        std::lock_guard lock(progress.mutex);
        progress.failures.clear();
    }
    std::thread helper;
    if (workerCount(job, settings) == 2) {
        run.workers = 2;
        try {
            helper = std::thread(convertFiles, std::ref(run), std::cref(job));
        } catch (const std::system_error&) {
            run.workers = 1;  // no second thread to be had: this one converts every file
        }
    }
    convertFiles(run, job);
    if (helper.joinable()) helper.join();
    // The job keeps the last file written (the window opens it in the viewer) and the numbers go on from it.
    if (run.anyConverted) {
        job.inputPath = run.lastConverted.inputPath;
        job.inputSubfolder = run.lastConverted.inputSubfolder;
        job.outputPath = run.lastConverted.outputPath;
        job.sourceBitDepth = run.lastConverted.sourceBitDepth;
        job.finalWidth = run.lastConverted.finalWidth;
        job.finalHeight = run.lastConverted.finalHeight;
        job.targetBitDepth = run.lastConverted.targetBitDepth;
        job.randomNumber = drawRandomNumber();
    }
    job.sequenceNumber = run.sequenceNumber;
    std::lock_guard lock(progress.mutex);
    progress.fileCount = run.converted;
    return 0;
}
