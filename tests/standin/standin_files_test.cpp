// The file server: multipart uploads and downloads by key under the session's Basic credentials.

#include "StandinTestSupport.h"
#include "platform/foundation/Base64.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace standin::test {
namespace {

using foundation::Value;

httplib::Headers basic(const std::string& password, const std::string& user = "ssid") {
    return {{"Authorization", "Basic " + foundation::base64::encode(user + ":" + password)}};
}

httplib::MultipartFormDataItems uploadForm(const std::string& ssid, const std::string& location,
                                           const std::string& bytes,
                                           const std::string& fileName = "photo.jpg") {
    return {
        {"ssid", ssid, "", ""}, {"location", location, "", ""}, {"filename", bytes, fileName, "image/jpeg"}};
}

class StandinFiles : public ::testing::Test {
protected:
    void SetUp() override {
        session = s.login("13800000001", "teach001");
        ASSERT_FALSE(session.ssid.empty());
    }
    RunningStandin& s = sharedStandin();
    RunningStandin::Session session;
};

TEST_F(StandinFiles, AnUploadedFileComesBackByItsKey) {
    // Every byte value, so that nothing on the way treats the file as text.
    std::string bytes;
    for (int i = 0; i < 3 * 256; ++i)
        bytes.push_back(static_cast<char>(i % 256));
    auto files = s.files();
    const Answer up =
        toAnswer(files->Post("/upload", basic(session.ssid), uploadForm(session.ssid, "chat", bytes)));
    ASSERT_EQ(up.status, 200) << up.raw;
    EXPECT_EQ(up.body["state"], Value(0));
    const std::string key = up.body["key"].stringValue();
    ASSERT_TRUE(Store::isFileKey(key)) << key;

    // Another user's session reads it too: chat pictures are for the other side.
    const auto reader = s.login("13900000001", "parent01");
    auto down = files->Get("/" + key, basic(reader.ssid));
    ASSERT_TRUE(down);
    EXPECT_EQ(down->status, 200);
    EXPECT_EQ(down->body, bytes);
    EXPECT_EQ(down->get_header_value("Content-Type"), "image/jpeg");
}

TEST_F(StandinFiles, DownloadsNeedTheSessionCredentials) {
    auto files = s.files();
    const Answer up =
        toAnswer(files->Post("/upload", basic(session.ssid), uploadForm(session.ssid, "audio", "#!AMR\n")));
    const std::string path = "/" + up.body["key"].stringValue();
    ASSERT_EQ(up.body["state"], Value(0));

    struct Case {
        const char* what;
        httplib::Headers headers;
        int status;
    };
    const Case cases[] = {
        {"no credentials", {}, 401},
        {"wrong session id", basic("0123456789abcdef0123456789abcdef"), 401},
        {"wrong user name", basic(session.ssid, "user"), 401},
        {"not Basic", {{"Authorization", "Bearer " + session.ssid}}, 401},
        {"not Base64", {{"Authorization", "Basic %%%"}}, 401},
        {"right credentials", basic(session.ssid), 200},
    };
    for (const auto& c : cases) {
        auto r = files->Get(path, c.headers);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, c.status) << c.what;
    }
}

TEST_F(StandinFiles, UnknownKeysAndPathsAreNotFound) {
    auto files = s.files();
    for (const char* path : {"/0123456789abcdef01234567", "/standin.db", "/..%2Fstandin.db",
                             "/files/../standin.db", "/", "/0123456789ABCDEF01234567"}) {
        auto r = files->Get(path, basic(session.ssid));
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 404) << path;
    }
    // Without credentials the answer does not tell whether a key exists.
    auto r = files->Get("/0123456789abcdef01234567");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 401);
}

TEST_F(StandinFiles, StoredFilesAreNamedByTheServerNeverByTheUploader) {
    auto files = s.files();
    const Answer up = toAnswer(files->Post(
        "/upload", basic(session.ssid), uploadForm(session.ssid, "circle", "picture", "../../escaped.jpg")));
    ASSERT_EQ(up.body["state"], Value(0));
    const std::string filesDir = s.service.store().filesDir();
    EXPECT_TRUE(std::filesystem::exists(filesDir + "/" + up.body["key"].stringValue()));
    EXPECT_FALSE(std::filesystem::exists(s.dir.path + "/escaped.jpg"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(s.dir.path).parent_path() / "escaped.jpg"));
}

TEST_F(StandinFiles, UploadsWithoutAValidSessionAreRefused) {
    auto files = s.files();
    // No credentials at all.
    EXPECT_EQ(toAnswer(files->Post("/upload", uploadForm(session.ssid, "chat", "x"))).status, 401);
    // Credentials fine, but the form names a session that is not valid.
    const Answer a = toAnswer(files->Post("/upload", basic(session.ssid),
                                          uploadForm("0123456789abcdef0123456789abcdef", "chat", "x")));
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body["state"], Value(30));
}

TEST_F(StandinFiles, SeededHeadPicturesArePngPictures) {
    auto security = s.security();
    const Answer user =
        postJson(*security, "/v2/GetUserByUid",
                 Value::object({{"ssid", session.ssid}, {"data", Value::object({{"uid", session.uid}})}}));
    auto files = s.files();
    auto picture = files->Get("/" + user.body["data"]["icon"].stringValue(), basic(session.ssid));
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->status, 200);
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(picture->body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_NE(picture->body.find("IEND"), std::string::npos);
}

} // namespace
} // namespace standin::test
