/*
 * Checks Config::load, which reads a JSON file into fixed fields and on failure returns an error
 * whose message names the file and, for a bad value, the field in quotes. Each test writes its
 * file into a directory of its own that the fixture creates before the test and removes after it.
 * A further test covers originOf, which trims an address to scheme, host and port.
 */
#include "platform/foundation/Config.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace foundation {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh directory and a helper that writes a named file into it.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and test name keep the directory apart from concurrent runs and from
        // other tests, so no test reads another's files.
        m_dir =
            fs::temp_directory_path() / ("config_test_" + std::to_string(::getpid()) + "_" + info->name());
        fs::create_directories(m_dir);
    }
    // remove_all takes the directory together with every file the test wrote.
    void TearDown() override { fs::remove_all(m_dir); }

    std::string write(const std::string& name, const std::string& content) {
        const fs::path path = m_dir / name;
        // Binary mode keeps the content byte for byte; the stream is a temporary, so it is flushed
        // and closed by the end of this statement, before load reads the file.
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    fs::path m_dir;
};

TEST_F(ConfigTest, EmptyObjectGivesTheLoopbackDefaults) {
    // An empty object is valid: each field takes its default, with the servers and the socket on
    // the loopback address.
    auto c = Config::load(write("empty.json", "{}"));
    ASSERT_TRUE(c.ok()) << c.error().message;
    EXPECT_EQ(c->securityServer, "https://127.0.0.1:8090/v2");
    EXPECT_EQ(c->socketHost, "127.0.0.1");
    EXPECT_EQ(c->socketPort, 8007);
    EXPECT_TRUE(c->socketPassPhrase.empty());
    EXPECT_TRUE(c->caFiles.empty());
}

TEST_F(ConfigTest, ReadsEveryField) {
    // The unknown key "somethingNew" must not make the load fail; "screen" is one text split at
    // "x" into width 375 and height 667.
    auto c = Config::load(write("full.json", R"({
        "securityServer": "https://school.example:9443/v2",
        "apiServer": "http://api.example/v2",
        "circleServer": "http://circle.example/v2",
        "fileServer": "http://files.example:8999/",
        "webServer": "http://www.example",
        "serviceHotline": "010-12345678",
        "socketHost": "socket.example",
        "socketPort": 9007,
        "socketPassPhrase": "long pass phrase",
        "caFiles": ["/etc/ca/one.pem", "two.pem"],
        "dataRoot": "/tmp/data",
        "screen": "375x667",
        "cameraTorch": true,
        "somethingNew": true
    })"));
    ASSERT_TRUE(c.ok()) << c.error().message;
    EXPECT_EQ(c->securityServer, "https://school.example:9443/v2");
    EXPECT_EQ(c->apiServer, "http://api.example/v2");
    EXPECT_EQ(c->circleServer, "http://circle.example/v2");
    EXPECT_EQ(c->fileServer, "http://files.example:8999/");
    EXPECT_EQ(c->webServer, "http://www.example");
    EXPECT_EQ(c->serviceHotline, "010-12345678");
    EXPECT_EQ(c->socketHost, "socket.example");
    EXPECT_EQ(c->socketPort, 9007);
    EXPECT_EQ(c->socketPassPhrase, "long pass phrase");
    EXPECT_EQ(c->caFiles, (std::vector<std::string>{"/etc/ca/one.pem", "two.pem"}));
    EXPECT_EQ(c->dataRoot, "/tmp/data");
    EXPECT_EQ(c->screenWidth, 375);
    EXPECT_EQ(c->screenHeight, 667);
    EXPECT_TRUE(c->cameraTorch);
}

TEST_F(ConfigTest, MissingOrMalformedFileNamesTheFile) {
    // A file that does not exist fails with its path in the message.
    const std::string missing = (m_dir / "nowhere.json").string();
    auto c = Config::load(missing);
    ASSERT_FALSE(c.ok());
    EXPECT_NE(c.error().message.find(missing), std::string::npos);

    // Cut-off JSON, a top-level array instead of an object, and an empty file each fail the same
    // way; each pass overwrites bad.json.
    for (const char* content : {"{ \"apiServer\": ", "[1, 2]", ""}) {
        const std::string path = write("bad.json", content);
        auto bad = Config::load(path);
        ASSERT_FALSE(bad.ok()) << content;
        EXPECT_NE(bad.error().message.find(path), std::string::npos) << bad.error().message;
    }
}

TEST_F(ConfigTest, WrongFieldNamesTheFileAndTheField) {
    struct Case {
        const char* content;
        const char* field;
    };
    // Each case breaks one field: a wrong type, null, a port of 0 or 70000, a CA list that is a
    // text or holds a number, a screen not of the form number "x" number, an empty pass phrase, or
    // a text where a boolean belongs.
    const Case cases[] = {
        {R"({"apiServer": 5})", "apiServer"},
        {R"({"socketHost": null})", "socketHost"},
        {R"({"socketPort": "8007"})", "socketPort"},
        {R"({"socketPort": 70000})", "socketPort"},
        {R"({"socketPort": 0})", "socketPort"},
        {R"({"caFiles": "one.pem"})", "caFiles"},
        {R"({"caFiles": ["one.pem", 2]})", "caFiles"},
        {R"({"screen": "375*667"})", "screen"},
        {R"({"screen": "375x667 and more"})", "screen"},
        {R"({"screen": "-375x667"})", "screen"},
        {R"({"screen": 375})", "screen"},
        {R"({"socketPassPhrase": ""})", "socketPassPhrase"},
        {R"({"cameraTorch": "yes"})", "cameraTorch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        const std::string path = write("field.json", c.content);
        auto config = Config::load(path);
        ASSERT_FALSE(config.ok());
        EXPECT_NE(config.error().message.find(path), std::string::npos) << config.error().message;
        // The field is searched for inside double quotes, so a message that only mentions the word
        // elsewhere does not pass.
        EXPECT_NE(config.error().message.find(std::string("\"") + c.field + "\""), std::string::npos)
            << config.error().message;
    }
}

// originOf keeps scheme, host and port and drops the path, a lone trailing slash included; an
// address without a path comes back unchanged.
TEST(ConfigOriginTest, OriginOfAnAddress) {
    EXPECT_EQ(Config::originOf("https://127.0.0.1:8090/v2"), "https://127.0.0.1:8090");
    EXPECT_EQ(Config::originOf("http://127.0.0.1:8999/"), "http://127.0.0.1:8999");
    EXPECT_EQ(Config::originOf("http://host.example"), "http://host.example");
}

} // namespace
} // namespace foundation
