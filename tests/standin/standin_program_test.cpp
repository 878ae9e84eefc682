// The standin program: starts on free ports, prints its ready line, writes the client's
// configuration, keeps its data across starts and stops on SIGTERM.

#include "StandinAttack.h"
#include "StandinTestSupport.h"
#include "cmake/build_paths.h"
#include "platform/foundation/Config.h"
#include "tests/support/child_process.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>

namespace standin::test {
namespace {

using foundation::Value;

// Reads the whole file in binary mode; a missing file gives an empty string, not an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using Child = test_support::ChildProcess;

// Bounds for the program's ready line, its answers and its end: a minute, as the runners allow,
// which a sanitizer build on a loaded machine never needs (each wait ends when it holds).
constexpr int kWaitMs = 60000;
// The same bound in seconds, for the httplib timeouts, which take seconds.
constexpr int kWaitSeconds = kWaitMs / 1000;

std::string standinProgram() {
    return test_support::programNextToTest("standin");
}

// Runs the real program with port base 0 and a config holding only the pass phrase. It reads the
// ports from the ready line and checks that the client.json written to the data directory points
// at them and works as it is.
TEST(StandinProgram, StartsOnFreePortsAndWritesTheClientConfiguration) {
    TempDir dir;
    const std::string config = dir.path + "/standin.json";
    {
        // The temporary stream is flushed and closed at the end of this block, before the program
        // reads the file.
        std::ofstream(config)
            << foundation::json::write(Value::object({{"socketPassPhrase", kPassPhrase}})).value();
    }
    const std::string data = dir.path + "/data";
    Child child;
    // Port base 0 lets the program pick free ports, which the test then learns from the ready
    // line.
    ASSERT_TRUE(child.spawn({standinProgram(), "--config", config, "--data-dir", data, "--port-base", "0"}));
    const auto line = child.readLine(kWaitMs);
    ASSERT_TRUE(line) << "no ready line";
    ASSERT_EQ(line->rfind("standin ready ", 0), 0u) << *line;
    // The ports as the line names them, in this order (m[1] security ... m[5] admin).
    std::vector<std::string> m(1);
    for (const char* name : {" security=", " http=", " file=", " socket=", " admin="}) {
        const auto at = line->find(name);
        ASSERT_NE(at, std::string::npos) << name;
        const auto from = at + std::strlen(name);
        // The value runs to the next space. For the last name find returns npos and substr clips
        // to the end of the line; for example " http=8080 file=" gives "8080".
        m.push_back(line->substr(from, line->find(' ', from) - from));
        EXPECT_GT(std::stoi(m.back()), 0) << name;
    }

    const auto client = foundation::json::parse(readFile(data + "/client.json"));
    ASSERT_TRUE(client);
    const Value& c = client.value();
    // Only the security server is HTTPS. The API and circle servers share the http port under /v2,
    // the web server is the bare origin, and the file server URL ends with a slash.
    EXPECT_EQ(c["securityServer"], Value("https://127.0.0.1:" + m[1] + "/v2"));
    EXPECT_EQ(c["apiServer"], Value("http://127.0.0.1:" + m[2] + "/v2"));
    EXPECT_EQ(c["circleServer"], Value("http://127.0.0.1:" + m[2] + "/v2"));
    EXPECT_EQ(c["fileServer"], Value("http://127.0.0.1:" + m[3] + "/"));
    EXPECT_EQ(c["webServer"], Value("http://127.0.0.1:" + m[2]));
    EXPECT_EQ(c["socketHost"], Value("127.0.0.1"));
    EXPECT_EQ(c["socketPort"], Value(std::stoi(m[4])));
    EXPECT_EQ(c["socketPassPhrase"], Value(kPassPhrase));
    ASSERT_EQ(c["caFiles"].size(), 1u);
    // The CA file named there must hold PEM text that starts with a certificate header.
    EXPECT_EQ(readFile(c["caFiles"][0].text()).rfind("-----BEGIN CERTIFICATE-----", 0), 0u);

    // The client's own loader takes it as it is.
    const auto loaded = foundation::Config::load(data + "/client.json");
    ASSERT_TRUE(loaded) << loaded.error().message;
    EXPECT_EQ(loaded->socketPort, std::stoi(m[4]));

    // The configuration it wrote reaches the running security server.
    httplib::Client https(c["securityServer"].text().substr(0, c["securityServer"].text().size() - 3));
    https.set_ca_cert_path(c["caFiles"][0].text());
    https.set_read_timeout(kWaitSeconds);
    const Answer a =
        postJson(https, "/v2/login",
                 Value::object({{"account", "202301020001"}, {"password", crypto::md5Hex("stu0102")}}));
    EXPECT_EQ(a.body["state"], Value(0));

    // SIGTERM must end the program with exit status 0 within the wait.
    EXPECT_EQ(child.stop(SIGTERM, kWaitMs), 0);
}

// Reads the checked-in client config and the standin's own defaults from the source tree. Every
// URL must be built from the standin's ports, and the CA path must sit in its data directory.
TEST(StandinProgram, TheDefaultConfigurationsOfClientAndStandinAgree) {
    const std::string root = SC_SOURCE_DIR;
    const auto client = foundation::Config::load(root + "/config/client.json");
    ASSERT_TRUE(client) << client.error().message;
    const auto standin = Settings::load(root + "/standin/standin.json");
    ASSERT_TRUE(standin) << standin.error().message;
    EXPECT_EQ(client->socketPassPhrase, standin->socketPassPhrase);
    // The shared pass phrase must be exactly 52 characters long.
    EXPECT_EQ(client->socketPassPhrase.size(), 52u);
    EXPECT_EQ(client->securityServer, "https://127.0.0.1:" + std::to_string(standin->ports.security) + "/v2");
    EXPECT_EQ(client->apiServer, "http://127.0.0.1:" + std::to_string(standin->ports.http) + "/v2");
    EXPECT_EQ(client->fileServer, "http://127.0.0.1:" + std::to_string(standin->ports.file) + "/");
    EXPECT_EQ(client->socketPort, standin->ports.socket);
    ASSERT_EQ(client->caFiles.size(), 1u);
    EXPECT_EQ(client->caFiles[0], standin->dataDir + "/ca.pem");
}

TEST(StandinProgram, RefusesToStartWithoutAPassPhrase) {
    TempDir dir;
    const std::string config = dir.path + "/empty.json";
    { std::ofstream(config) << "{}"; }
    Child child;
    ASSERT_TRUE(child.spawn(
        {standinProgram(), "--config", config, "--data-dir", dir.path + "/data", "--port-base", "0"}));
    // readLine returns nothing when the program exits without printing its ready line.
    EXPECT_FALSE(child.readLine(kWaitMs)); // no ready line: it ended
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    child.pid = -1;
    // The program must have exited on its own, not by a signal, and with a non-zero status.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
}

// The first instance is destroyed at the end of its block, so the second starts on data that is
// already on disk.
TEST(StandinProgram, KeepsItsDataAcrossStarts) {
    TempDir dir;
    std::string ca;
    std::string ssid;
    {
        RunningStandin first(testSettings(dir.path));
        ASSERT_TRUE(first.start());
        ca = readFile(first.service.certificates().caCert);
        ssid = first.login("13800000001", "teach001").ssid;
        ASSERT_FALSE(ssid.empty());
    }
    RunningStandin second(testSettings(dir.path));
    ASSERT_TRUE(second.start());
    // The CA file content is identical, so the certificates were not generated again.
    EXPECT_EQ(readFile(second.service.certificates().caCert), ca);
    // Seeded once: one row per fixture user, and the session of the first run still valid.
    const auto users = second.service.store().withDatabase(
        [](foundation::Database& db) { return db.query("SELECT uid FROM users"); });
    ASSERT_TRUE(users);
    // The user table holds the 20 seeded rows, not a second copy.
    EXPECT_EQ(users->size(), 20u);
    // A session from the first run still resolves to a user.
    EXPECT_TRUE(second.service.store().sessionUser(ssid));
}

TEST(StandinSettings, ReadsTheCommandLineAndTheConfigurationFile) {
    TempDir dir;
    const std::string file = dir.path + "/s.json";
    {
        std::ofstream(file)
            << R"({"socketPassPhrase":"p","ports":{"security":9000,"admin":9004},"versionCheck":{"status":3}})";
    }
    // The file overrides only the ports it names; http keeps 8080.
    auto s = Settings::fromArguments({"--config", file, "--data-dir", "/tmp/x"}, "");
    ASSERT_TRUE(s) << s.error().message;
    EXPECT_EQ(s->ports.security, 9000);
    EXPECT_EQ(s->ports.http, 8080);
    EXPECT_EQ(s->ports.admin, 9004);
    EXPECT_EQ(s->versionStatus, 3);
    EXPECT_EQ(s->dataDir, "/tmp/x");

    // With a port base B the ports are B to B+4 in the order security, http, file, socket, admin,
    // replacing the file's 9000 and 9004.
    s = Settings::fromArguments({"--config", file, "--port-base", "20000"}, "");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ports.security, 20000);
    EXPECT_EQ(s->ports.http, 20001);
    EXPECT_EQ(s->ports.file, 20002);
    EXPECT_EQ(s->ports.socket, 20003);
    EXPECT_EQ(s->ports.admin, 20004);

    // Each must fail: a port base with no value, one that is not a number, one beyond 65535, an
    // unknown flag, or a config path that does not exist. Passing a readable default file as the
    // second argument does not save them.
    const std::vector<std::string> wrong[] = {{"--port-base"},
                                              {"--port-base", "x"},
                                              {"--port-base", "70000"},
                                              {"--bogus"},
                                              {"--config", dir.path + "/none.json"}};
    for (const auto& args : wrong)
        EXPECT_FALSE(Settings::fromArguments(args, file)) << args[0];

    { std::ofstream(file) << R"({"socketPassPhrase":"p","ports":{"http":"8080"}})"; }
    // A port given as a string is refused rather than converted.
    EXPECT_FALSE(Settings::load(file));
    {
        std::ofstream(file)
            << R"({"socketPassPhrase":"p","passwordHashIterations":50000,"httpHeadSeconds":2})";
    }
    s = Settings::load(file);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->passwordHashIterations, 50000);
    EXPECT_EQ(s->httpHeadSeconds, 2);
    { std::ofstream(file) << R"({"socketPassPhrase":"p","passwordHashIterations":10})"; }
    // 10 iterations are refused where 50000 were accepted.
    EXPECT_FALSE(Settings::load(file)) << "too few rounds to slow anyone";
}

// Resident memory of the program, in KiB: now, or at its peak since the last reset.
long memoryKiB(pid_t pid, const char* field) {
    // Finds the line that starts with the field, such as "VmRSS:" or "VmHWM:", and parses the
    // number after it; std::stol skips the spaces and stops at " kB". Gives -1 if the field is
    // absent.
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return -1;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr long kGrowthBoundKiB = 256 * 1024; // the sanitizer's own bookkeeping grows with every allocation
#else
constexpr long kGrowthBoundKiB = 96 * 1024;
#endif

// The program's resident memory stays bounded under chunked uploads, thousands of silent
// sockets and peers that send without reading, all at once.
TEST(StandinProgram, MemoryStaysBoundedUnderTheHeavyAttacks) {
    TempDir dir;
    const std::string config = dir.path + "/standin.json";
    {
        // The iteration count is low but accepted, so password hashing adds little time to the
        // final log-in.
        std::ofstream(config) << foundation::json::write(Value::object({{"socketPassPhrase", kPassPhrase},
                                                                        {"passwordHashIterations", 1000}}))
                                     .value();
    }
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer keeps freed memory in quarantine (256 MiB by default); a small one keeps
    // the figure about the program.
    const char* given = std::getenv("ASAN_OPTIONS");
    // Records whether ASAN_OPTIONS was set at all, so it can be restored exactly or removed after
    // the spawn.
    const std::optional<std::string> asan = given ? std::optional<std::string>(given) : std::nullopt;
    ::setenv("ASAN_OPTIONS", (asan.value_or("") + ":quarantine_size_mb=16").c_str(), 1);
#endif
    Child child;
    const bool spawned = child.spawn(
        {standinProgram(), "--config", config, "--data-dir", dir.path + "/data", "--port-base", "0"});
#if defined(__SANITIZE_ADDRESS__)
    // The child already has the changed environment. The test process gets its own back before the
    // ASSERT, so a failed spawn leaves it restored too.
    if (asan)
        ::setenv("ASAN_OPTIONS", asan->c_str(), 1);
    else
        ::unsetenv("ASAN_OPTIONS");
#endif
    ASSERT_TRUE(spawned);
    const auto line = child.readLine(kWaitMs);
    ASSERT_TRUE(line && line->rfind("standin ready ", 0) == 0);
    // Finds " name=" and parses the digits after it; stoi stops at the next space. For "file" it
    // skips name.size()+2 = 6 characters.
    auto portOf = [&](const std::string& name) {
        const auto at = line->find(" " + name + "=");
        return std::stoi(line->substr(at + name.size() + 2));
    };
    const int filePort = portOf("file");
    const int socketPort = portOf("socket");
    const long before = memoryKiB(child.pid, "VmRSS:");
    ASSERT_GT(before, 0);
    // Peak from here on.
    { std::ofstream("/proc/" + std::to_string(child.pid) + "/clear_refs") << "5"; }

    std::vector<int> fds;
    // Four chunked uploads of 64 MiB each.
    std::vector<int> uploads;
    for (int i = 0; i < 4; ++i)
        uploads.push_back(rawConnect(filePort));
    // One chunk in chunked encoding: the hex size 100000 is 0x100000 bytes, or 1 MiB. Sixty-four
    // rounds put 64 MiB on each of the four uploads, 256 MiB in all.
    const std::string chunk = "100000\r\n" + std::string(0x100000, 'x') + "\r\n";
    for (int fd : uploads)
        sendSome(fd, "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n"
                     "Content-Type: multipart/form-data; boundary=b\r\n\r\n");
    for (int round = 0; round < 64; ++round)
        for (int fd : uploads)
            sendSome(fd, chunk);
    // Two thousand silent long connections.
    for (int i = 0; i < 2000; ++i)
        if (const int fd = rawConnect(socketPort); fd >= 0) fds.push_back(fd);
    // A hundred peers that send requests (each answered) without reading the answers.
    const std::string request = socketFrame(Value::object({{"code", 444}, {"ssid", "nobody"}}), kPassPhrase);
    // The frame repeats until the burst reaches 256 KiB. Sixteen rounds send at least 4 MiB per
    // peer, about 400 MiB across the hundred.
    std::string burst;
    while (burst.size() < 256 * 1024)
        burst += request;
    std::vector<int> greedy;
    for (int i = 0; i < 100; ++i)
        if (const int fd = rawConnect(socketPort); fd >= 0) greedy.push_back(fd);
    for (int round = 0; round < 16; ++round)
        for (int fd : greedy)
            sendSome(fd, burst);
    // The stand-in has taken in what it will: a log-in still goes through.
    {
        // The log-in runs while every socket above is still open; they are closed only after the
        // peak is read.
        httplib::Client https("https://127.0.0.1:" + std::to_string(portOf("security")));
        https.set_ca_cert_path(dir.path + "/data/ca.pem");
        https.set_connection_timeout(kWaitSeconds);
        https.set_read_timeout(kWaitSeconds);
        const Answer a =
            postJson(https, "/v2/login",
                     Value::object({{"account", "202301020001"}, {"password", crypto::md5Hex("stu0102")}}));
        EXPECT_EQ(a.body["state"], Value(0));
    }
    // VmHWM is the peak since the reset above, so growth is peak minus the earlier VmRSS. For
    // example, 40000 before and 120000 at peak is a growth of 80000 KiB, under the 98304 KiB bound
    // of a plain build.
    const long peak = memoryKiB(child.pid, "VmHWM:");
    std::printf("standin resident memory: %ld KiB before, peak %ld KiB during the attacks (growth %ld KiB)\n",
                before, peak, peak - before);
    EXPECT_LT(peak - before, kGrowthBoundKiB);
    closeAll(fds);
    closeAll(uploads);
    closeAll(greedy);
    // After every socket is closed, SIGTERM must still end the program with status 0.
    EXPECT_EQ(child.stop(SIGTERM, kWaitMs), 0);
}

} // namespace
} // namespace standin::test
