#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "local_http_server.h"
#include "update/update_check.h"
#include "update/version_fetch.h"

namespace {

using namespace std::chrono_literals;

constexpr std::string_view kAgent = "Korvane PNG to DDS 2.8";
// Short enough that a silent server costs the suite little; the product
// waits 10 s.
constexpr auto kTestTimeLimit = 400ms;

std::string okAnswer(std::string_view body) { return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n" + std::string(body); }

std::string expectedRequest(std::string_view host) {
    return "GET /files/tovrel.dat HTTP/1.0\r\nHost: " + std::string(host) +
           "\r\nAccept: */*\r\nUser-Agent: Korvane PNG to DDS 2.8\r\nConnection: close\r\n\r\n";
}

// ---- Address splitting and the request ----

struct UrlCase {
    const char* url;
    const char* host;
    int port;
    const char* path;
};

TEST(UpdateFetch, SplitsAddressesIntoHostPortAndPath) {
    const UrlCase cases[] = {
        {"https://www.korvane.example/files/tovrel.dat", "www.korvane.example", 80, "/files/tovrel.dat"},
        {"http://www.korvane.example/files/tovrel.dat", "www.korvane.example", 80, "/files/tovrel.dat"},
        {"https://www.korvane.example:8080/files/tovrel.dat", "www.korvane.example", 8080, "/files/tovrel.dat"},
        {"http://user:secret@host.example:81/a/b?query=1", "host.example", 81, "/a/b"},
        {"http://host.example", "host.example", 80, "/"},
        {"host.example/x", "host.example", 80, "/x"},
        {"http://host.example:0/x", "host.example", 0, "/x"},
        {"http://host.example:65536/x", "host.example", 0, "/x"},
        {"http://host.example:80a/x", "host.example", 0, "/x"},
        {"http://host.example:/x", "host.example", 0, "/x"},
    };
    for (const UrlCase& c : cases) {
        UrlParts parts = splitUrl(c.url);
        EXPECT_EQ(parts.host, c.host) << c.url;
        EXPECT_EQ(parts.port, c.port) << c.url;
        EXPECT_EQ(parts.path, c.path) << c.url;
    }
}

TEST(UpdateFetch, SendsTheExactRequestWithTheBareHostWhateverTheScheme) {
    for (const char* scheme : {"http", "https", "HTTPS"}) {
        LocalHttpServer server(okAnswer("281"));
        EXPECT_EQ(fetchVersionText(server.address(scheme), kAgent, kTestTimeLimit), "281") << scheme;
        EXPECT_EQ(server.receivedRequest(), expectedRequest("127.0.0.1")) << scheme;
    }
}

TEST(UpdateFetch, LooksUpAHostName) {
    LocalHttpServer server(okAnswer("281"));
    std::string url = "http://localhost:" + std::to_string(server.port()) + "/files/tovrel.dat";
    EXPECT_EQ(fetchVersionText(url, kAgent, std::chrono::milliseconds(5000)), "281");
    EXPECT_EQ(server.receivedRequest(), expectedRequest("localhost"));
}

TEST(UpdateFetch, SendsNoQueryAndNoUserPart) {
    LocalHttpServer server(okAnswer("281"));
    std::string url = "https://someone@127.0.0.1:" + std::to_string(server.port()) + "/files/tovrel.dat?from=app";
    EXPECT_EQ(fetchVersionText(url, kAgent, kTestTimeLimit), "281");
    EXPECT_EQ(server.receivedRequest(), expectedRequest("127.0.0.1"));
}

// ---- Reading the answer ----

struct AnswerCase {
    const char* name;
    std::string answer;
    std::string version;
};

std::vector<AnswerCase> answerCases() {
    std::string longHeaders = "HTTP/1.1 200 OK\r\nX-Padding: " + std::string(2100, 'p') + "\r\n\r\n281";
    // The body ends exactly at the last byte kept.
    std::string headerLine = "HTTP/1.0 200 OK\r\nX-Fill: ";
    std::string fill(kMaxAnswerBytes - headerLine.size() - 4 - 3, 'f');
    std::string fullBuffer = headerLine + fill + "\r\n\r\n281";
    return {
        {"plain 281", okAnswer("281"), "281"},
        {"blank before, line break after", okAnswer(" 281\r\n"), "281"},
        {"tab and trailing text", okAnswer("\t281 is the newest\r\n"), "281"},
        {"same version", okAnswer("280"), "280"},
        {"older version", okAnswer("100"), "100"},
        {"decimal point", okAnswer("2.81"), "2.8"},
        {"longer number", okAnswer("12345"), "123"},
        {"second empty line ends the body", okAnswer("\r\n\r\n281"), ""},
        {"empty body", okAnswer(""), ""},
        {"HTTP/1.0 status", "HTTP/1.0 200\r\n\r\n281", "281"},
        {"error status", "HTTP/1.1 404 Not Found\r\n\r\n404 Not Found", ""},
        {"no status line at all", "404 Not Found", ""},
        {"no status line, a body", "\r\n\r\n281", ""},
        {"status 2000", "HTTP/1.1 2000 OK\r\n\r\n281", ""},
        {"HTTP/2", "HTTP/2 200 OK\r\n\r\n281", ""},
        {"no empty line", "HTTP/1.1 200 OK\r\n281", ""},
        {"2100 bytes of headers", longHeaders, ""},
        {"body ends at the last byte kept", fullBuffer, "281"},
        {"more after the last byte kept", fullBuffer + std::string(1000, '9'), "281"},
        {"1 MiB without an empty line", "HTTP/1.1 200 OK\r\n" + std::string(1 << 20, 'x'), ""},
        {"latin-1 body", okAnswer("\xE9\xE9"), "\xC3\xA9\xC3\xA9"},
        {"zero byte in a header", std::string("HTTP/1.0 200 OK\r\nX: \0\r\n\r\n281", 28), ""},
        {"zero byte in the status line", std::string("HTTP/1.0 200\0 OK\r\n\r\n281", 23), ""},
        {"zero byte before the number", okAnswer(std::string("\0" "281", 4)), ""},
        {"zero byte inside the number", okAnswer(std::string("28\0" "1", 4)), "28"},
        {"zero byte behind the number", okAnswer(std::string("281\0" "9", 5)), "281"},
    };
}

TEST(UpdateFetch, ReadsTheVersionTextOfAnAnswer) {
    for (const AnswerCase& c : answerCases()) {
        std::string_view kept = std::string_view(c.answer).substr(0, kMaxAnswerBytes);
        EXPECT_EQ(versionTextOfAnswer(kept), c.version) << c.name;
    }
}

TEST(UpdateFetch, ReadsTheVersionTextThroughTheConnection) {
    for (const AnswerCase& c : answerCases()) {
        LocalHttpServer server(c.answer);
        EXPECT_EQ(fetchVersionText(server.address(), kAgent, kTestTimeLimit), c.version) << c.name;
    }
}

TEST(UpdateFetch, GivesNothingWhenTheServerStaysSilentPastTheLimit) {
    LocalHttpServer server("", LocalHttpServer::Reply::Silence);
    EXPECT_EQ(fetchVersionText(server.address(), kAgent, kTestTimeLimit), "");
    // The request was sent in full before the wait began.
    EXPECT_EQ(server.receivedRequest(), expectedRequest("127.0.0.1"));
}

TEST(UpdateFetch, GivesNothingWhenTheServerNeverEndsItsAnswer) {
    LocalHttpServer server(okAnswer("281"), LocalHttpServer::Reply::AnswerThenSilence);
    EXPECT_EQ(fetchVersionText(server.address(), kAgent, kTestTimeLimit), "");
}

TEST(UpdateFetch, GivesNothingForARefusedConnectionOrAnUnusableAddress) {
    const int port = LocalHttpServer::closedPort();
    EXPECT_EQ(fetchVersionText("http://127.0.0.1:" + std::to_string(port) + "/files/tovrel.dat", kAgent, kTestTimeLimit),
              "");
    EXPECT_EQ(fetchVersionText("", kAgent, kTestTimeLimit), "");
    EXPECT_EQ(fetchVersionText("http:///files/tovrel.dat", kAgent, kTestTimeLimit), "");
    EXPECT_EQ(fetchVersionText("http://127.0.0.1:99999/files/tovrel.dat", kAgent, kTestTimeLimit), "");
}

TEST(UpdateFetch, TheProductWaitsTenSeconds) { EXPECT_EQ(kVersionFetchTimeLimit, 10000ms); }

// ---- The schedule ----

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kNow = 1'700'000'000;
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

struct ScheduleCase {
    const char* name;
    std::int32_t range;
    std::int64_t updateDate;
    std::int64_t now;
    bool due;
};

TEST(UpdateSchedule, DecidesWhenACheckIsDue) {
    const ScheduleCase cases[] = {
        {"never", 5, 0, kNow, false},
        {"never, long ago", 5, -kInt32Max, kNow, false},
        {"month and a second", 2, kNow - 30 * kDay - 1, kNow, true},
        {"exactly a month", 2, kNow - 30 * kDay, kNow, false},
        {"day and a second", 0, kNow - kDay - 1, kNow, true},
        {"exactly a day", 0, kNow - kDay, kNow, false},
        {"week and a second", 1, kNow - 7 * kDay - 1, kNow, true},
        {"six days", 1, kNow - 6 * kDay, kNow, false},
        {"three months and a second", 3, kNow - 90 * kDay - 1, kNow, true},
        {"89 days", 3, kNow - 89 * kDay, kNow, false},
        {"six months and a second", 4, kNow - 180 * kDay - 1, kNow, true},
        {"179 days", 4, kNow - 179 * kDay, kNow, false},
        {"unknown range means a month", 9, kNow - 30 * kDay - 1, kNow, true},
        {"unknown range, 29 days", -1, kNow - 29 * kDay, kNow, false},
        {"never checked", 2, 0, kNow, true},
        {"date in the future", 2, kNow + kDay, kNow, false},
        // In 32 bits the sum below wraps negative and every start would ask.
        {"five days before 2038", 2, kInt32Max - 10 * kDay, kInt32Max - 5 * kDay, false},
        {"a month across 2038", 2, kInt32Max - 10 * kDay, kInt32Max + 20 * kDay + 1, true},
        {"last 32-bit date, a month later", 2, kInt32Max, kInt32Max + 30 * kDay, false},
    };
    for (const ScheduleCase& c : cases) EXPECT_EQ(isUpdateCheckDue(c.range, c.updateDate, c.now), c.due) << c.name;
}

TEST(UpdateSchedule, StoredDateIsHeldToItsRange) {
    EXPECT_EQ(storableUpdateDate(kNow), kNow);
    EXPECT_EQ(storableUpdateDate(kInt32Max + 5), kInt32Max);
    EXPECT_EQ(storableUpdateDate(-kInt32Max - 5), std::numeric_limits<std::int32_t>::min());
}

TEST(UpdateSchedule, JudgesTheFetchedText) {
    const std::pair<const char*, UpdateVerdict> cases[] = {
        {"281", UpdateVerdict::NewerVersion}, {"999", UpdateVerdict::NewerVersion},
        {"280", UpdateVerdict::NoUpdate},     {"100", UpdateVerdict::NoUpdate},
        {"2.8", UpdateVerdict::NoUpdate},     {"-5", UpdateVerdict::NoUpdate},
        {"", UpdateVerdict::ConnectionProblems}, {"<ht", UpdateVerdict::ConnectionProblems},
        {"0", UpdateVerdict::ConnectionProblems},
    };
    for (const auto& [text, verdict] : cases) EXPECT_EQ(judgeVersionText(text), verdict) << text;
}

// ---- The check with scripted boxes ----

// Records every box and opened address; answers questions from a list.
// Waits for the version file through `wait` when one is given.
struct ScriptedDialogs {
    std::vector<bool> answers;
    std::vector<std::string> log;
    std::function<bool(const std::function<bool()>& fetched)> wait;

    UpdateDialogs table() {
        return {
            [this](const std::string& title, const std::string& text) {
                log.push_back("ask " + title + ": " + text);
                bool yes = !answers.empty() && answers.front();
                if (!answers.empty()) answers.erase(answers.begin());
                return yes;
            },
            [this](const std::string& title, const std::string& text) { log.push_back("error " + title + ": " + text); },
            [this](const std::string& title, const std::string& text) { log.push_back("info " + title + ": " + text); },
            [this](const std::string& address) { log.push_back("open " + address); },
            wait,
        };
    }
};

// Points the version-file address at a local server for one test.
class UpdateAddress {
public:
    explicit UpdateAddress(const std::string& url) { setenv("TOVREL_UPDATE_URL", url.c_str(), 1); }
    ~UpdateAddress() { unsetenv("TOVREL_UPDATE_URL"); }
};

const std::string kAskNew =
    "ask New Update: A new version of Korvane PNG to DDS is available! Are you ready to download it right now?";
const std::string kNoUpdate =
    "info No Update: There is no update of Korvane PNG to DDS yet. You're using the most recent version.";
const std::string kProblems = "error Error: Internet connection problems!";
const std::string kAskDue = "ask Check for Updates: Do you want to check for updates?";

struct CheckCase {
    const char* name;
    std::string answer;
    std::vector<bool> replies;
    std::vector<std::string> log;
};

TEST(UpdateCheck, TellsTheUserWhatTheVersionFileSays) {
    const CheckCase cases[] = {
        {"newer, yes", okAnswer("281"), {true}, {kAskNew, "open https://www.korvane.example/tovrel/"}},
        {"newer, no", okAnswer("281"), {false}, {kAskNew}},
        {"same", okAnswer("280"), {}, {kNoUpdate}},
        {"older", okAnswer("100"), {}, {kNoUpdate}},
        {"decimal point", okAnswer("2.81"), {}, {kNoUpdate}},
        {"empty body", okAnswer(""), {}, {kProblems}},
        {"error page", "HTTP/1.1 404 Not Found\r\n\r\n404 Not Found", {}, {kProblems}},
        {"bare error text", "404 Not Found", {}, {kProblems}},
    };
    for (const CheckCase& c : cases) {
        LocalHttpServer server(c.answer);
        UpdateAddress address(server.address("https"));
        ScriptedDialogs dialogs{c.replies, {}, {}};
        checkForUpdates(dialogs.table());
        EXPECT_EQ(dialogs.log, c.log) << c.name;
    }
}

TEST(UpdateCheck, AConnectionRefusedReportsConnectionProblems) {
    UpdateAddress address("http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()) + "/files/tovrel.dat");
    ScriptedDialogs dialogs;
    checkForUpdates(dialogs.table());
    EXPECT_EQ(dialogs.log, std::vector<std::string>{kProblems});
}

TEST(UpdateCheck, TheVendorAddressIsBuiltInAndTheEnvironmentOverridesIt) {
    unsetenv("TOVREL_UPDATE_URL");
    EXPECT_EQ(versionFileAddress(), "https://www.korvane.example/files/tovrel.dat");
    {
        UpdateAddress address("");
        EXPECT_EQ(versionFileAddress(), "https://www.korvane.example/files/tovrel.dat");
    }
    UpdateAddress address("http://127.0.0.1:1/x");
    EXPECT_EQ(versionFileAddress(), "http://127.0.0.1:1/x");
}

TEST(UpdateCheck, ScheduledCheckAsksOnlyWhenDueAndMovesTheDateEitherWay) {
    LocalHttpServer server(okAnswer("281"));
    UpdateAddress address(server.address());

    InterfaceSettings notDue;
    notDue.UpdateRange = 2;
    notDue.UpdateDate = static_cast<std::int32_t>(kNow - 30 * kDay);
    ScriptedDialogs quiet;
    scheduledUpdateCheck(notDue, kNow, quiet.table());
    EXPECT_TRUE(quiet.log.empty());
    EXPECT_EQ(notDue.UpdateDate, kNow - 30 * kDay);

    InterfaceSettings never;
    never.UpdateRange = 5;
    never.UpdateDate = 0;
    scheduledUpdateCheck(never, kNow, quiet.table());
    EXPECT_TRUE(quiet.log.empty());
    EXPECT_EQ(never.UpdateDate, 0);

    InterfaceSettings declined;
    declined.UpdateRange = 2;
    declined.UpdateDate = static_cast<std::int32_t>(kNow - 30 * kDay - 1);
    ScriptedDialogs no{{false}, {}, {}};
    scheduledUpdateCheck(declined, kNow, no.table());
    EXPECT_EQ(no.log, std::vector<std::string>{kAskDue});
    EXPECT_EQ(declined.UpdateDate, kNow);

    InterfaceSettings agreed;
    agreed.UpdateRange = 0;
    agreed.UpdateDate = static_cast<std::int32_t>(kNow - 2 * kDay);
    ScriptedDialogs yes{{true, true}, {}, {}};
    scheduledUpdateCheck(agreed, kNow, yes.table());
    EXPECT_EQ(yes.log, (std::vector<std::string>{kAskDue, kAskNew, "open https://www.korvane.example/tovrel/"}));
    EXPECT_EQ(agreed.UpdateDate, kNow);
    EXPECT_EQ(server.receivedRequest(), expectedRequest("127.0.0.1"));
}

TEST(UpdateCheck, ScheduledCheckAfter2038KeepsTheLastStorableDate) {
    InterfaceSettings settings;
    settings.UpdateRange = 2;
    settings.UpdateDate = static_cast<std::int32_t>(kInt32Max - 40 * kDay);
    ScriptedDialogs no{{false}, {}, {}};
    scheduledUpdateCheck(settings, kInt32Max + kDay, no.table());
    EXPECT_EQ(no.log, std::vector<std::string>{kAskDue});
    EXPECT_EQ(settings.UpdateDate, kInt32Max);
}

// With a wait of the window's, the version file is fetched on a thread of
// its own: what it says is told once it is in; when the wait is given up
// (the session ends while the server is silent) the check ends without a
// word, and a scheduled check still moves the date.
TEST(UpdateCheck, TheWaitForTheVersionFileTellsItOrGivesUpWithoutAWord) {
    {
        LocalHttpServer server(okAnswer("281"));
        UpdateAddress address(server.address());
        int waits = 0;
        ScriptedDialogs dialogs{{false}, {}, [&waits](const std::function<bool()>& fetched) {
                                    ++waits;
                                    while (!fetched()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                    return true;
                                }};
        checkForUpdates(dialogs.table());
        EXPECT_EQ(waits, 1);
        EXPECT_EQ(dialogs.log, std::vector<std::string>{kAskNew});
    }
    LocalHttpServer silent("", LocalHttpServer::Reply::Silence);
    UpdateAddress address(silent.address());
    InterfaceSettings settings;
    settings.UpdateRange = 0;
    settings.UpdateDate = static_cast<std::int32_t>(kNow - 2 * kDay);
    bool fetchedWhenGivenUp = true;
    ScriptedDialogs dialogs{{true}, {}, [&](const std::function<bool()>& fetched) {
                                while (!silent.requestReceived()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                fetchedWhenGivenUp = fetched();
                                return false;
                            }};
    scheduledUpdateCheck(settings, kNow, dialogs.table());
    EXPECT_FALSE(fetchedWhenGivenUp);
    EXPECT_EQ(dialogs.log, std::vector<std::string>{kAskDue});
    EXPECT_EQ(settings.UpdateDate, kNow);
}

}  // namespace
