/*
 * Tests for fetching guide pages. GuideServer answers the list request and serves archives. The
 * fixture points the API setting at it and routes every fake HTTP request through the servers in
 * `servers`, ending in a transport failure. Each test stores rows or sets an answer, runs fetch()
 * until idle, then checks the stored rows, the folders unpacked under documents(), the archive
 * requests and the log. The GuideZipArchive tests drive the extractor directly for size limits,
 * entry names and damaged files. The last test checks the database paths and columns, and that
 * removeAllGuidePages removes guide files while other files stay.
 */
#include "common/session/AppConfig.h"
#include "platform/foundation/Json.h"
#include "platform/net/testing/FakeHttpTransport.h"
#include "shell/HtmlGuaid.h"
#include "shell/ZipArchive.h"
#include "tests/support/guide_fixture.h"

#include <algorithm>
#include <map>
#include <optional>

using namespace school;

namespace {

using namespace guide_test;

// Plays the API server's "/getResources" and serves archives under "/guide/", at its origin.
class GuideServer {
public:
    explicit GuideServer(std::string origin = "http://127.0.0.1:8080") : m_origin(std::move(origin)) {}

    std::string url(const std::string& path) const { return m_origin + path; }
    void setAnswer(const Value& value) { answer = foundation::json::write(value).value(); }
    void setAnswerText(std::string text) { answer = std::move(text); }
    void serve(const std::string& name, std::string bytes) { archives[name] = std::move(bytes); }
    const std::vector<std::string>& requestedArchives() const { return archiveRequests; }
    const std::vector<Value>& requestBodies() const { return bodies; }

    // The answer when the request is for this server.
    std::optional<net::HttpResponse> respond(const net::FakeHttpTransport::Request& request) {
        // Any other origin gets nullopt, so the fixture asks the next server in its list.
        if (!request.url.starts_with(m_origin + "/")) return std::nullopt;
        const std::string path = request.path();
        // Only a POST to this path is the list request. Its body is recorded even when empty,
        // which the first test checks.
        if (request.method == "POST" && path == "/v2/getResources") {
            bodies.push_back(request.body);
            return net::FakeHttpTransport::jsonText(answer);
        }
        const std::string prefix = "/guide/";
        // Anything that is not a GET under "/guide/" falls through, which the fixture turns into a
        // transport failure.
        if (request.method != "GET" || !path.starts_with(prefix)) return std::nullopt;
        const std::string name = path.substr(prefix.size());
        // The name is recorded before the lookup, so a 404 also counts as a request. The retry
        // test relies on this.
        archiveRequests.push_back(name);
        net::HttpResponse response;
        auto it = archives.find(name);
        if (it == archives.end()) {
            response.failure = net::HttpFailure::Status;
            response.status = 404;
            response.error = "HTTP 404";
            return response;
        }
        response.status = 200;
        response.body = it->second;
        return response;
    }

private:
    std::string m_origin;
    // By default the answer is accepted with an empty list.
    std::string answer = R"({"err":0,"data":[]})";
    std::map<std::string, std::string> archives;
    std::vector<std::string> archiveRequests;
    std::vector<Value> bodies;
};

// Builds one list entry. The default start and end enclose the test clock's moment, and showTime
// defaults to 3. id and version are Values, so a test can pass numbers, strings or wrong types.
Value item(const Value& id, const Value& version, const std::string& url,
           const std::string& start = "2016-04-01 00:00:00", const std::string& end = "2016-06-01 00:00:00",
           const Value& showTime = 3) {
    return Value::object({{"id", id},
                          {"url", url},
                          {"version", version},
                          {"startTime", start},
                          {"endTime", end},
                          {"showTime", showTime}});
}

Value answerWith(std::initializer_list<Value> items) {
    Value data = Value::array({});
    for (const auto& i : items)
        data.append(i);
    return Value::object({{"err", 0}, {"data", data}});
}

class GuideDownloadTest : public GuideTest {
protected:
    // apiServer is the origin plus "/v2", so the list request's path becomes "/v2/getResources".
    GuideDownloadTest() {
        foundation::Config config;
        config.apiServer = server.url("/v2");
        AppConfig::set(config);
        http->setResponder([this](const net::FakeHttpTransport::Request& request) {
            // Servers are asked in order, and the first one that answers wins.
            for (GuideServer* s : servers)
                if (auto response = s->respond(request)) return *response;
            return net::FakeHttpTransport::transportFailure();
        });
    }

    std::string archiveUrl(const std::string& name) const { return server.url("/guide/" + name + ".zip"); }
    // One fetch after a log-in, with its answers and downloads.
    void fetch() {
        guaid->selectHtmlInfo();
        loop.runUntilIdle();
        // Idle with no transfer in flight means every download has finished before the checks run.
        ASSERT_EQ(guaid->transfersInFlight(), 0u);
    }
    std::string readPage(const std::string& fileName) const {
        // A missing page reads as "(none)", so a failed comparison prints something readable.
        return foundation::FileManager::readTextFile(documents() + "/" + fileName + "/index.html")
            .valueOr("(none)");
    }

    GuideServer server;
    std::vector<GuideServer*> servers{&server};
    std::shared_ptr<HtmlGuaid> guaid = HtmlGuaid::HtmlGuaidObj();
};

} // namespace

TEST_F(GuideDownloadTest, FetchStoresRowsAndUnpacksEachPageOnce) {
    server.serve("1_2.zip", makeZip({{"index.html", page("一")}, {"img/a.txt", "picture"}}));
    server.serve("5_1.zip", makeZip({{"index.html", page("五")}}));
    server.setAnswer(
        answerWith({item(1, 2, archiveUrl("1_2")),
                    item("5", "1", archiveUrl("5_1"), "2016-04-01 00:00:00", "2016-06-01 00:00:00", -1)}));
    fetch();

    ASSERT_EQ(server.requestBodies().size(), 1u);
    EXPECT_TRUE(server.requestBodies()[0].isNothing()) << "the list request has no body";
    // Each row reads id:version:folder, and the folder is named id_version: item 1, version 2
    // gives "1:2:1_2".
    EXPECT_EQ(rows(), (std::vector<std::string>{"1:2:1_2", "5:1:5_1"}));
    const Value stored = HtmlDatabase::selectHtmlInfo();
    EXPECT_EQ(stored[0]["url"].text(), archiveUrl("1_2"));
    EXPECT_EQ(stored[0]["startTime"].text(), "2016-04-01 00:00:00");
    EXPECT_EQ(stored[1]["showTime"].text(), "-1");
    EXPECT_EQ(readPage("1_2"), page("一"));
    EXPECT_EQ(readPage("5_1"), page("五"));
    EXPECT_TRUE(exists("1_2/img/a.txt"));
    EXPECT_FALSE(exists("1_2.zip")) << "the archive goes once it is unpacked";
    EXPECT_FALSE(exists("1_2.partial"));
    EXPECT_TRUE(logged("文件解压路径：" + documents() + "/1_2"));
    EXPECT_EQ(guaid->newHtmlInfoArr.size(), 2u);
    EXPECT_EQ(guaid->newHtmlInfoArr[0]["fileName"].text(), "1_2");

    // A second log-in lists the pages again; their folders exist, so nothing is downloaded.
    fetch();
    auto requested = server.requestedArchives();
    std::sort(requested.begin(), requested.end());
    // Sorted, because the two downloads may be asked for in either order. Each archive appears
    // once across both fetches.
    EXPECT_EQ(requested, (std::vector<std::string>{"1_2.zip", "5_1.zip"}));
    EXPECT_EQ(guaid->newHtmlInfoArr.size(), 2u) << "each page is listed once, however many log-ins";
}

TEST_F(GuideDownloadTest, NewVersionReplacesTheOldFolder) {
    storeRow(3, 1, "2016-04-01 00:00:00", "2016-06-01 00:00:00", 3, page("旧"));
    storeRow(4, 1, "2016-04-01 00:00:00", "2016-06-01 00:00:00", 3, page("不变"));
    server.serve("3_2.zip", makeZip({{"index.html", page("新")}}));
    // Row 4 keeps version 1, and no "4_1.zip" is served. Any request for it would show up in the
    // list checked below.
    server.setAnswer(answerWith({item(3, 2, archiveUrl("3_2")), item(4, 1, archiveUrl("4_1"))}));
    fetch();

    EXPECT_FALSE(exists("3_1"));
    EXPECT_EQ(readPage("3_2"), page("新"));
    EXPECT_EQ(readPage("4_1"), page("不变")) << "the same version keeps its folder";
    EXPECT_EQ(rows(), (std::vector<std::string>{"3:2:3_2", "4:1:4_1"}));
    EXPECT_EQ(server.requestedArchives(), std::vector<std::string>{"3_2.zip"});
}

TEST_F(GuideDownloadTest, OverdueRowGoesWithItsFolderOnlyAfterAnAcceptedAnswer) {
    struct Case {
        const char* name;
        std::string answer;
        bool deleted;
    } cases[] = {
        {"accepted", R"({"err":0,"data":[]})", true},
        {"refused", R"({"err":1,"data":[]})", false},
        {"no err", R"({"data":[]})", false},
        {"not JSON", "<html>", false},
    };
    for (const auto& c : cases) {
        // Row 6 ended before the test clock's day. Row 7's end equals the clock's moment, so it is
        // not yet overdue.
        storeRow(6, 1, "2016-03-01 00:00:00", "2016-04-30 23:59:59", 3, page("过期"));
        storeRow(7, 1, "2016-04-01 00:00:00", "2016-05-01 12:00:00", 3, page("今天结束"));
        server.setAnswerText(c.answer);
        fetch();
        EXPECT_EQ(!exists("6_1"), c.deleted) << c.name;
        // Only an accepted answer ("err" 0) removes the overdue row and its folder. A refusal, a
        // missing "err" or text that is not JSON keeps both.
        EXPECT_EQ(rows().size(), c.deleted ? 1u : 2u) << c.name;
        EXPECT_TRUE(exists("7_1")) << c.name << ": a page ending now is not overdue";
    }
    EXPECT_TRUE(logged("Error: ")) << "an unusable answer is logged";
}

TEST_F(GuideDownloadTest, PagePastItsEndIsStoredButNeverFetched) {
    // The service keeps listing a page that ended: its row comes with each answer and goes at
    // the fetch after, and its archive is never downloaded.
    server.serve("2_1.zip", makeZip({{"index.html", page("往期")}}));
    server.serve("3_1.zip", makeZip({{"index.html", page("本期")}}));
    server.setAnswer(answerWith({item(2, 1, archiveUrl("2_1"), "2016-01-01 00:00:00", "2016-04-30 23:59:59"),
                                 item(3, 1, archiveUrl("3_1"))}));
    for (int login = 1; login <= 3; ++login) {
        SCOPED_TRACE(login);
        fetch();
        // Fetches 1 and 3 store both listed rows, while fetch 2 drops the one that has ended: 2,
        // 1, 2.
        EXPECT_EQ(rows().size(), login % 2 == 1 ? 2u : 1u);
        EXPECT_FALSE(exists("2_1"));
        EXPECT_FALSE(exists("2_1.zip"));
    }
    EXPECT_EQ(server.requestedArchives(), std::vector<std::string>{"3_1.zip"});
    EXPECT_EQ(readPage("3_1"), page("本期"));
}

TEST_F(GuideDownloadTest, RefusesForeignAddressesBadIdsAndEscapingArchives) {
    GuideServer elsewhere("http://127.0.0.1:9090");
    servers.push_back(&elsewhere);
    elsewhere.serve("9_1.zip", makeZip({{"index.html", page("外")}}));
    server.serve("7_1.zip", makeZip({{"index.html", page("坏")}, {"../escaped.html", "x"}}));
    server.serve("8_1.zip", makeZip({{"index.html", page("好")}}));
    server.setAnswer(answerWith({
        item(9, 1, elsewhere.url("/guide/9_1.zip")),
        item(10, 1, server.url("") + "@127.0.0.2/guide/10_1.zip"),
        item("../11", 1, archiveUrl("8_1")),
        item(12, -1, archiveUrl("8_1")),
        item(13, 1.5, archiveUrl("8_1")),
        item(7, 1, archiveUrl("7_1")),
        item(8, 1, archiveUrl("8_1")),
    }));
    fetch();

    EXPECT_TRUE(elsewhere.requestedArchives().empty()) << "nothing is fetched from another origin";
    // Row 7 is still stored even though its archive is refused, and row 8 comes through.
    EXPECT_EQ(rows(), (std::vector<std::string>{"7:1:7_1", "8:1:8_1"}));
    EXPECT_FALSE(exists("7_1")) << "an archive with an escaping entry is skipped whole";
    EXPECT_FALSE(exists("7_1.partial"));
    EXPECT_FALSE(exists("7_1.zip"));
    // The escaping entry is written neither above the documents folder nor into it.
    EXPECT_FALSE(foundation::FileManager::exists(documents() + "/../escaped.html"));
    EXPECT_FALSE(foundation::FileManager::exists(documents() + "/escaped.html"));
    EXPECT_EQ(readPage("8_1"), page("好")) << "the other pages still come";
    EXPECT_TRUE(logged("Guide page archive refused"));
}

TEST_F(GuideDownloadTest, FailedDownloadIsTriedAgainAtTheNextFetch) {
    server.setAnswer(answerWith({item(2, 1, archiveUrl("2_1"))}));
    fetch();
    // "2_1.zip" was never served, so the request ends in a 404 and leaves no folder.
    EXPECT_FALSE(exists("2_1"));
    EXPECT_TRUE(logged("下载失败"));

    // The next answer moves the archive: the page is fetched from its new address.
    server.serve("2_1-moved.zip", makeZip({{"index.html", page("二")}}));
    // The folder is still named from the id and version ("2_1"), not from the archive's new name.
    server.setAnswer(answerWith({item(2, 1, archiveUrl("2_1-moved"))}));
    fetch();
    EXPECT_EQ(readPage("2_1"), page("二"));
    EXPECT_TRUE(logged("下载成功"));
    EXPECT_EQ(server.requestedArchives(), (std::vector<std::string>{"2_1.zip", "2_1-moved.zip"}));
}

TEST_F(GuideDownloadTest, PagesPastTheSizeLimitsAreRefusedWhole) {
    // Nine mebibytes of zeros pack into a few kilobytes.
    const std::string bomb = makeZip({{"index.html", page("炸")}, {"big.bin", std::string(9u << 20, '\0')}});
    ASSERT_LT(bomb.size(), 64u * 1024);
    server.serve("3_1.zip", bomb);
    // One byte over the archive size limit, so it is refused as soon as it arrives.
    server.serve("4_1.zip", std::string(HtmlGuaid::kMaxArchiveBytes + 1, 'x'));
    server.serve("5_1.zip", makeZip({{"index.html", page("好")}}));
    server.setAnswer(answerWith(
        {item(3, 1, archiveUrl("3_1")), item(4, 1, archiveUrl("4_1")), item(5, 1, archiveUrl("5_1"))}));
    fetch();

    for (const char* refused : {"3_1", "3_1.partial", "3_1.zip", "4_1", "4_1.zip"})
        EXPECT_FALSE(exists(refused)) << refused;
    EXPECT_TRUE(logged("Guide page archive refused"));
    EXPECT_TRUE(logged("the answer is too large"));
    EXPECT_EQ(readPage("5_1"), page("好"));
    // Neither is kept as if it were on disk: the next fetch asks again.
    fetch();
    // Both fetches asked for "4_1.zip", since a refused archive leaves nothing that counts as on
    // disk.
    EXPECT_EQ(std::count(server.requestedArchives().begin(), server.requestedArchives().end(), "4_1.zip"), 2);
}

TEST(GuideZipArchive, ArchivesPastTheLimitsAreRefusedWhole) {
    // The cases show how the three limits apply: 3 entries, 1000 bytes per entry, and 2500 bytes
    // in all. Three entries of 800 bytes (2400 in all) pass, four entries fail, one entry of 1001
    // bytes fails, and three of 900 (2700 in all) fail.
    const ZipArchive::Limits limits{3, 1000, 2500};
    const std::string kb(800, 'a');
    // An archive whose directory states a smaller size than its entry inflates to.
    std::string understated = makeZip({{"index.html", std::string(900, 'b')}});
    const auto central = understated.find("PK\1\2");
    ASSERT_NE(central, std::string::npos);
    // In the ZIP central directory header, bytes 24 to 27 hold the uncompressed size,
    // little-endian. 900 is 0x0384, so writing 10 and 0 into the two low bytes makes the header
    // state 10 bytes while the entry still inflates to 900.
    understated[central + 24] = 10;
    understated[central + 25] = 0;
    struct Case {
        const char* name;
        std::string archive;
        bool accepted;
    };
    const Case cases[] = {
        {"within every limit", makeZip({{"a", kb}, {"b", kb}, {"c", kb}}), true},
        {"one entry too many", makeZip({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}), false},
        {"an entry too large", makeZip({{"a", std::string(1001, 'a')}}), false},
        {"too large in all",
         makeZip({{"a", std::string(900, 'a')}, {"b", std::string(900, 'b')}, {"c", std::string(900, 'c')}}),
         false},
        {"an entry larger than it says", understated, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        foundation::TemporaryDirectory dir;
        ASSERT_TRUE(foundation::FileManager::writeFileAtomically(dir.file("page.zip"), c.archive));
        const auto status = ZipArchive::extract(dir.file("page.zip"), dir.file("out"), limits);
        EXPECT_EQ(static_cast<bool>(status), c.accepted) << (status ? "" : status.error().message);
        EXPECT_EQ(foundation::FileManager::exists(dir.file("out")), c.accepted);
        // A refused archive also leaves no half-written ".partial" folder.
        EXPECT_FALSE(foundation::FileManager::exists(dir.file("out.partial")));
    }
}

TEST(GuideZipArchive, EntryNamesThatLeaveTheirFolderAreRefused) {
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"index.html", true}, {"a/b/c.png", true},    {"dir/", true},          {"a..b/..c", true},
        {"", false},          {"/etc/passwd", false}, {"../x", false},         {"a/../../x", false},
        {"a/..", false},      {"..", false},          {"a\\..\\..\\x", false}, {"\\abs", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZipArchive::isSafeEntryName(c.name), c.safe) << c.name;
}

TEST(GuideZipArchive, DamagedArchiveLeavesNoFolder) {
    foundation::TemporaryDirectory dir;
    ASSERT_TRUE(
        foundation::FileManager::writeFileAtomically(dir.file("bad.zip"), std::string("PK\3\4 not a zip")));
    EXPECT_FALSE(ZipArchive::extract(dir.file("bad.zip"), dir.file("out")));
    EXPECT_FALSE(ZipArchive::extract(dir.file("missing.zip"), dir.file("out")));

    // An entry that is both a file and a folder cannot be laid out.
    ASSERT_TRUE(foundation::FileManager::writeFileAtomically(dir.file("clash.zip"),
                                                             makeZip({{"a", "file"}, {"a/b", "inside"}})));
    EXPECT_FALSE(ZipArchive::extract(dir.file("clash.zip"), dir.file("out")));
    // Neither the output folder nor a partial one is left behind, only the two archives written by
    // the test.
    EXPECT_EQ(foundation::FileManager::contentsOfDirectory(dir.path()).valueOr({}),
              (std::vector<std::string>{"bad.zip", "clash.zip"}));
}

TEST_F(GuideTest, DatabaseOpensAtLaunchAndANewVersionStartsWithoutPages) {
    auto user = Util::getCurrentUserInfo();
    EXPECT_EQ(user->paths().HtmldbDir, documents() + "/htmlDatabase");
    EXPECT_EQ(user->paths().HtmldbPath, documents() + "/htmlDatabase/htmlDatabase.db");
    ASSERT_TRUE(user->web().Htmldb && user->web().Htmldb->isOpen());
    EXPECT_TRUE(logged("tabBar--数据库文件位置：" + user->paths().HtmldbPath));
    EXPECT_TRUE(logged("HTML--打开了数据库："));
    auto columns = db()->query("PRAGMA table_info(htmlInfo)");
    ASSERT_TRUE(columns);
    std::vector<std::string> names;
    for (const auto& c : *columns)
        names.push_back(c["name"].text());
    // The column names must match this list in this order, "TEXT" included.
    EXPECT_EQ(names, (std::vector<std::string>{"id", "url", "TEXT", "version", "startTime", "endTime",
                                               "showTime", "fileName"}));

    storeRow(3, 1, "2016-04-01 00:00:00", "2016-06-01 00:00:00", 3, page("三"));
    writeFile("3_2.zip", "zip");
    writeFile("4_1.partial/index.html", "half");
    writeFile("1234/user.db", "a user's folder");
    writeFile("AccountUidInfo.plist", "map");
    // The database is closed and released before every guide file is removed.
    user->web().Htmldb->close();
    user->web().Htmldb.reset();
    HtmlDatabase::removeAllGuidePages();
    // The database folder, the page folder "3_1", the stray archive and the partial folder all go.
    // The user's folder and the plist stay.
    EXPECT_EQ(foundation::FileManager::contentsOfDirectory(documents()).valueOr({}),
              (std::vector<std::string>{"1234", "AccountUidInfo.plist"}));
}
