#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

#include "test_support.h"

namespace {
// Holds the lock a running instance would hold, from this test process.
struct HeldLock {
    int fd = -1;
    explicit HeldLock(const std::string& path) {
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            fd = -1;
        }
    }
    ~HeldLock() {
        if (fd >= 0) close(fd);
    }
};
}  // namespace

// A second window ends at once and silently; the commands that open
// windows of their own (uninstall feedback, screenshot) as well. On the
// offscreen platform each of them would otherwise run (a window that waits
// for ever, screenshots in the folder).
TEST(SingleInstance, SecondWindowStartEndsAtOnceAndSilently) {
    TempFolder work;
    const std::string runtime = work.path + ".xdg-runtime/";  // runTovrel's own
    std::filesystem::create_directories(runtime);
    const std::string shots = work.path + "shots/";
    std::filesystem::create_directories(shots);
    HeldLock lock(runtime + "Korvane PNG to DDS 2.8.lock");
    ASSERT_GE(lock.fd, 0);
    RunOptions offscreen;
    offscreen.environment = {{"QT_QPA_PLATFORM", "offscreen"}};
    const std::vector<std::vector<std::string>> starts = {{}, {"-o", "out"}, {"--width=3"}, {"-u"}, {"-T", shots}};
    for (const auto& args : starts) {
        RunResult run = runTovrel(args, work.path, offscreen);
        EXPECT_EQ(run.exitCode, 0) << testing::PrintToString(args);
        EXPECT_EQ(run.output, "") << testing::PrintToString(args);
    }
    EXPECT_EQ(listFolder(shots), std::vector<std::string>{});
}

// Console operations take no lock and never end because a window (or
// another run) holds it: the version, the help, an error line and a run all
// do their work, with their own exit status.
TEST(SingleInstance, ConsoleOperationsRunBesideAHeldLock) {
    TempFolder work;
    std::string runtime = work.path + "runtime/";
    std::filesystem::create_directories(runtime);
    writeRgbaPng(work.path + "photo.png", 4, 4, [](int, int) { return RgbaPixel{9, 9, 9, 255}; });
    HeldLock lock(runtime + "Korvane PNG to DDS 2.8.lock");
    ASSERT_GE(lock.fd, 0);
    EXPECT_EQ(runTovrel({"-v"}, work.path, runtime).output, "2.8\r\n");
    EXPECT_EQ(runTovrel({"-h"}, work.path, runtime).lines.size(), 37u);
    const RunResult error = runTovrel({"-i"}, work.path, runtime);
    EXPECT_EQ(error.exitCode, 2);
    EXPECT_EQ(error.output, "Error: Incorrect number of parameters\r\n");
    const RunResult run = runTovrel({"-q", "-i", "photo.png"}, work.path, runtime);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(std::filesystem::exists(work.path + "photo.dds"));
}

// The lock of another version is no obstacle: this version's window
// starts (and, without a display, ends at once having taken its own lock).
TEST(SingleInstance, OnlyTheSameVersionIsRefused) {
    TempFolder work;
    std::string runtime = work.path + "runtime/";
    std::filesystem::create_directories(runtime);
    HeldLock other(runtime + "Korvane PNG to DDS 2.7.lock");
    ASSERT_GE(other.fd, 0);
    EXPECT_EQ(runTovrel({}, work.path, runtime).exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(runtime + "Korvane PNG to DDS 2.8.lock"));
}

TEST(SingleInstance, LockIsNotKeptAfterTheProcessEnds) {
    TempFolder work;
    std::string runtime = work.path + "runtime/";
    std::filesystem::create_directories(runtime);
    runTovrel({}, work.path, runtime);  // the window mode, ending for want of a display
    EXPECT_TRUE(std::filesystem::exists(runtime + "Korvane PNG to DDS 2.8.lock"));
    HeldLock lock(runtime + "Korvane PNG to DDS 2.8.lock");
    EXPECT_GE(lock.fd, 0);
}

// A console run leaves the runtime folder as it found it.
TEST(SingleInstance, ConsoleRunsMakeNoLockFile) {
    TempFolder work;
    std::string runtime = work.path + "runtime/";
    std::filesystem::create_directories(runtime);
    writeRgbaPng(work.path + "photo.png", 4, 4, [](int, int) { return RgbaPixel{9, 9, 9, 255}; });
    EXPECT_EQ(runTovrel({"-q", "-i", "photo.png"}, work.path, runtime).exitCode, 0);
    EXPECT_EQ(runTovrel({"-v"}, work.path, runtime).exitCode, 0);
    EXPECT_EQ(listFolder(runtime), std::vector<std::string>{});
}
