/*
 * Tests the single-instance lock and the handover socket that a second start uses to pass a path
 * to the running window. RuntimeDir points XDG_RUNTIME_DIR at a temporary folder for a scope, so
 * the lock file and socket land there. The lock tests cover where the lock lives, refusal while
 * another descriptor holds the flock, and starting anyway when the lock file cannot be opened. The
 * handover tests cover sending and receiving through an owner-only socket, replacing a dead socket
 * while keeping any other file, and refusing a folder that others may write in.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "cli/single_instance.h"
#include "test_support.h"

namespace {
// Sets XDG_RUNTIME_DIR for the scope of one test.
struct RuntimeDir {
    std::string saved;
    bool had = false;
    // Records whether the variable was set before, so the destructor can tell restoring a value
    // from unsetting it; a null value unsets the variable for the scope.
    explicit RuntimeDir(const char* value) {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        had = old != nullptr;
        if (old) saved = old;
        if (value) setenv("XDG_RUNTIME_DIR", value, 1);
        else unsetenv("XDG_RUNTIME_DIR");
    }
    // Puts back the earlier value, or removes the variable if there was none, even when an
    // assertion ends the test early.
    ~RuntimeDir() {
        if (had) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
        else unsetenv("XDG_RUNTIME_DIR");
    }
};
}  // namespace

TEST(SingleInstanceLock, PathInTheRuntimeFolderOrAPrivateTempFolder) {
    TempFolder folder;
    {
        RuntimeDir runtime(folder.path.c_str());
        // With a usable runtime folder the lock file is the name plus ".lock", directly inside
        // that folder.
        EXPECT_EQ(singleInstanceLockPath("Korvane PNG to DDS 2.8"), folder.path + "Korvane PNG to DDS 2.8.lock");
    }
    // An unset, empty or nonexistent runtime folder all fall back to the same per-user folder
    // under /tmp, named with the user id.
    std::string fallback = "/tmp/tovrel-" + std::to_string(getuid()) + "/Korvane PNG to DDS 2.8.lock";
    for (const char* value : {static_cast<const char*>(nullptr), "", "/nonexistent/runtime"}) {
        RuntimeDir runtime(value);
        EXPECT_EQ(singleInstanceLockPath("Korvane PNG to DDS 2.8"), fallback);
    }
    struct stat info {};
    // The fallback folder must exist after those calls and be open to its owner only.
    ASSERT_EQ(stat(("/tmp/tovrel-" + std::to_string(getuid())).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(SingleInstanceLock, RefusedWhileAnotherHolderHasIt) {
    TempFolder folder;
    RuntimeDir runtime(folder.path.c_str());
    // flock belongs to the open file, so a second open in this process
    // stands in for another instance.
    int other = open((folder.path + "tovrel unit test.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(acquireSingleInstance("tovrel unit test"));
    close(other);
    // Closing the other descriptor drops its lock, so acquiring now succeeds.
    ASSERT_TRUE(acquireSingleInstance("tovrel unit test"));
    EXPECT_TRUE(acquireSingleInstance("tovrel unit test"));  // the holder asking again
    // A fresh descriptor of the same file now plays another instance and must be refused while
    // this process holds the lock.
    int third = open((folder.path + "tovrel unit test.lock").c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_NE(flock(third, LOCK_EX | LOCK_NB), 0);
    releaseSingleInstance();
    // After release the lock is free for that descriptor.
    EXPECT_EQ(flock(third, LOCK_EX | LOCK_NB), 0);
    close(third);
}

TEST(SingleInstanceLock, UnusableLockFileDoesNotLockTheUserOut) {
    TempFolder folder;
    RuntimeDir runtime(folder.path.c_str());
    // A folder where the lock file belongs cannot be opened as a file.
    mkdir((folder.path + "tovrel unit test.lock").c_str(), 0700);
    // Acquiring still succeeds when the lock file cannot be opened, so the program starts rather
    // than refusing.
    EXPECT_TRUE(acquireSingleInstance("tovrel unit test"));
    releaseSingleInstance();
}

namespace {
constexpr const char* kName = "tovrel unit test";

// Stops listening when the scope ends, so the socket is removed even after a failed assertion;
// tests that stop listening themselves set fd to -1 first.
struct HandoverListener {
    int fd;
    explicit HandoverListener(int listener) : fd(listener) {}
    ~HandoverListener() { stopListeningForHandover(kName, fd); }
};

// Waits up to the given milliseconds for the listener to become readable, then reads one handover;
// a timeout gives nullopt without reading.
std::optional<std::string> receiveWithin(int listener, int milliseconds) {
    pollfd waiting{listener, POLLIN, 0};
    if (poll(&waiting, 1, milliseconds) != 1) return std::nullopt;
    return receiveHandover(listener);
}
}  // namespace

TEST(Handover, ThePathReachesTheWindowThroughAnOwnerOnlySocket) {
    TempFolder folder;
    // The folder is made owner-only first, since handover refuses a folder that others may write
    // in.
    chmod(folder.path.c_str(), 0700);
    // Beyond the 108 bytes of a socket address the folder is reached
    // through its open descriptor.
    const std::string deep = folder.path + std::string(120, 'd') + "/";
    mkdir(deep.c_str(), 0700);
    for (const std::string& runtimeFolder : {folder.path, deep}) {
        SCOPED_TRACE(runtimeFolder.size());
        RuntimeDir runtime(runtimeFolder.c_str());
        const std::string socketPath = handoverSocketPath(kName);
        // The socket path is the runtime folder, the name and ".socket", even when it is too long
        // for a socket address.
        EXPECT_EQ(socketPath, runtimeFolder + kName + ".socket");
        HandoverListener listener(listenForHandover(kName));
        ASSERT_GE(listener.fd, 0);
        struct stat info {};
        ASSERT_EQ(lstat(socketPath.c_str(), &info), 0);
        EXPECT_TRUE(S_ISSOCK(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        // A path with spaces and a line feed checks that it arrives byte for byte, not cut at the
        // line end.
        const std::string path = "/home/u/a picture\nwith a line feed.png";
        ASSERT_TRUE(handOverToRunningWindow(kName, path));
        EXPECT_EQ(receiveWithin(listener.fd, 2000), path);
        // A plain start hands over no path: the window is to show itself.
        ASSERT_TRUE(handOverToRunningWindow(kName, ""));
        EXPECT_EQ(receiveWithin(listener.fd, 2000), "");
        // Nothing more is waiting.
        EXPECT_EQ(receiveHandover(listener.fd), std::nullopt);
        stopListeningForHandover(kName, listener.fd);
        listener.fd = -1;
        // After stopping, the socket file is gone and a second start finds no window to hand over
        // to.
        EXPECT_NE(lstat(socketPath.c_str(), &info), 0);
        EXPECT_FALSE(handOverToRunningWindow(kName, path));
    }
}

TEST(Handover, ASocketLeftBehindIsReplacedAnythingElseIsKept) {
    TempFolder folder;
    chmod(folder.path.c_str(), 0700);
    RuntimeDir runtime(folder.path.c_str());
    const std::string socketPath = handoverSocketPath(kName);
    {
        // A window that ended without cleaning up: its socket stays, dead.
        HandoverListener crashed(listenForHandover(kName));
        ASSERT_GE(crashed.fd, 0);
        // Closing without stopping leaves the socket file behind with nobody listening, so sending
        // to it fails.
        close(crashed.fd);
        crashed.fd = -1;
    }
    EXPECT_FALSE(handOverToRunningWindow(kName, "/a.png"));
    {
        // Listening again replaces the dead socket, and a handover through the new one arrives.
        HandoverListener listener(listenForHandover(kName));
        ASSERT_GE(listener.fd, 0);
        ASSERT_TRUE(handOverToRunningWindow(kName, "/b.png"));
        EXPECT_EQ(receiveWithin(listener.fd, 2000), "/b.png");
    }
    // An ordinary file where the socket belongs is kept: listening refuses, the file keeps its
    // bytes, and sending fails.
    writeFileBytes(socketPath, "not a socket");
    EXPECT_EQ(listenForHandover(kName), -1);
    EXPECT_EQ(readFileBytes(socketPath), "not a socket");
    EXPECT_FALSE(handOverToRunningWindow(kName, "/c.png"));
}

TEST(Handover, AFolderOthersMayWriteInIsNotUsed) {
    TempFolder folder;
    RuntimeDir runtime(folder.path.c_str());
    // Mode 0777 lets others write in the folder, so listening is refused; once it is back at 0700
    // listening works.
    chmod(folder.path.c_str(), 0777);
    EXPECT_EQ(listenForHandover(kName), -1);
    chmod(folder.path.c_str(), 0700);
    HandoverListener listener(listenForHandover(kName));
    ASSERT_GE(listener.fd, 0);
    // Opened up while the window runs: the second start sends nothing.
    chmod(folder.path.c_str(), 0733);
    EXPECT_FALSE(handOverToRunningWindow(kName, "/a.png"));
    // Restored before the listener stops at the end of the test.
    chmod(folder.path.c_str(), 0700);
}

// (A lone NUL is a whole, empty path: a plain start asking for the main
// window, tested above.)
TEST(Handover, APeerThatSendsNoWholePathGivesNothing) {
    TempFolder folder;
    chmod(folder.path.c_str(), 0700);
    RuntimeDir runtime(folder.path.c_str());
    HandoverListener listener(listenForHandover(kName));
    ASSERT_GE(listener.fd, 0);
    // A path without its terminating NUL, and a peer that closes without sending anything, must
    // both give no handover.
    for (const std::string& bytes : {std::string("/no/terminator.png"), std::string()}) {
        const int peer = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // Copies at most one byte less than sun_path holds, so the zeroed last byte ends the path.
        handoverSocketPath(kName).copy(address.sun_path, sizeof address.sun_path - 1);
        ASSERT_EQ(connect(peer, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(write(peer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(peer);
        // The pending connection makes the listener readable, so a handover is read, and it must
        // come back empty-handed.
        EXPECT_EQ(receiveWithin(listener.fd, 2000), std::nullopt);
    }
}
