/*
 * Gives guide-page tests their setup. makeZip builds archive bytes with minizip, page gives a
 * small HTML page, and storeGuidePage writes a row into the session's htmlInfo table and, when
 * HTML is given, an index.html in a documents folder named after the row. GuideTest fixes the time
 * zone and clock, then opens the guide-page database and creates its table, so each test starts
 * against a known now. Its helpers resolve paths under the documents directory and read rows back
 * through HtmlDatabase::selectHtmlInfo.
 */
#pragma once

#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/foundation/Database.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "shell/HtmlDatabase.h"
#include "tests/support/app_test.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <string>
#include <utility>
#include <vector>

using namespace school;

namespace guide_test {

using foundation::Value;

// A zip archive of named entries, as bytes.
inline std::string makeZip(const std::vector<std::pair<std::string, std::string>>& entries) {
    // The archive is written to a file under dir and read back as bytes before the function
    // returns, while dir is still in scope.
    foundation::TemporaryDirectory dir;
    const std::string path = dir.file("a.zip");
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions that
    // return void; a failure is recorded and the function carries on.
    EXPECT_NE(zf, nullptr);
    for (const auto& [name, bytes] : entries) {
        zip_fileinfo info{};
        EXPECT_EQ(zipOpenNewFileInZip64(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                        Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        EXPECT_EQ(zipWriteInFileInZip(zf, bytes.data(), static_cast<unsigned>(bytes.size())), ZIP_OK);
        EXPECT_EQ(zipCloseFileInZip(zf), ZIP_OK);
    }
    EXPECT_EQ(zipClose(zf, nullptr), ZIP_OK);
    // An unreadable archive file gives an empty string, not a failure.
    return foundation::FileManager::readTextFile(path).valueOr("");
}

inline std::string page(const std::string& title) {
    return "<html><head><title>" + title + "</title></head><body><p>" + title + " 正文</p></body></html>";
}

// A row of the open guide-page database (the session's) and, when given, the page's folder with
// its index.html.
inline void storeGuidePage(int id, int version, const std::string& start, const std::string& end,
                           const Value& showTime, const std::string& html = {}) {
    // For id 3 and version 2 the name is "3_2", used both as the folder name and in the url
    // ".../guide/3_2.zip".
    const std::string fileName = std::to_string(id) + "_" + std::to_string(version);
    auto db = Util::getCurrentUserInfo()->web().Htmldb;
    ASSERT_TRUE(db);
    // INSERT OR REPLACE lets a later call for the same key overwrite the earlier row; the version
    // is stored as text.
    ASSERT_TRUE(
        db->run("INSERT OR REPLACE INTO htmlInfo (id,url,version,startTime,endTime,showTime,fileName) "
                "VALUES (?,?,?,?,?,?,?)",
                {id, "http://127.0.0.1:1/guide/" + fileName + ".zip", std::to_string(version), start, end,
                 showTime, fileName}));
    // Without html only the row exists, so a test can have a row whose page folder is missing.
    if (html.empty()) return;
    const std::string folder = foundation::Paths::documentsDirectory() + "/" + fileName;
    ASSERT_TRUE(foundation::FileManager::createDirectories(folder));
    ASSERT_TRUE(foundation::FileManager::writeFileAtomically(folder + "/index.html", html));
}

// An environment of its own with the guide-page database open, a fixed wall clock
// ("2016-05-01 12:00:00" in Shanghai) and the log captured.
class GuideTest : public school::test::AppTest {
protected:
    explicit GuideTest(Network network = Network::Fake) : AppTest(network) {
        // The zone and the clock are fixed before the database is opened and its table created.
        foundation::setDefaultTimeZone("Asia/Shanghai");
        setNow("2016-05-01 12:00:00");
        HtmlDatabase::openHtmlDatabase();
        HtmlDatabase::createDataTable();
    }

    // Parses with HtmlDatabase::kTimeFormat, the format of the constructor's "2016-05-01
    // 12:00:00", so a test can move the clock with text of that form.
    static void setNow(const std::string& text) {
        foundation::setCurrentDateForTesting(foundation::parseDate(text, HtmlDatabase::kTimeFormat));
    }
    std::string documents() const { return foundation::Paths::documentsDirectory(); }
    std::shared_ptr<foundation::Database> db() const { return Util::getCurrentUserInfo()->web().Htmldb; }

    // A stored row and, when given, its page folder with an index.html.
    void storeRow(int id, int version, const std::string& start, const std::string& end,
                  const Value& showTime, const std::string& html = {}) {
        storeGuidePage(id, version, start, end, showTime, html);
    }
    void writeFile(const std::string& relative, const std::string& text) {
        const std::string path = documents() + "/" + relative;
        ASSERT_TRUE(foundation::FileManager::createDirectories(std::filesystem::path(path).parent_path()));
        ASSERT_TRUE(foundation::FileManager::writeFileAtomically(path, text));
    }
    bool exists(const std::string& relative) const {
        return foundation::FileManager::exists(documents() + "/" + relative);
    }
    // "id:version:fileName" of every row, in table order.
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        const Value all = HtmlDatabase::selectHtmlInfo();
        for (const auto& row : all.items())
            out.push_back(row["id"].text() + ":" + row["version"].text() + ":" + row["fileName"].text());
        return out;
    }
    // Whether a log line holds the text.
    bool logged(const std::string& part) const { return anyLogContains(part); }
};

} // namespace guide_test
