// The file server: multipart uploads and downloads by key under the session's Basic credentials.

#include "StandinTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace standin::test {
namespace {

using foundation::Value;

const std::string kJpegStart("\xFF\xD8\xFF\xE0", 4);
const std::string kAmr = "#!AMR\n" + std::string(32, '\x3C');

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
    // A JPEG's start, then every byte value, so that nothing on the way treats the file as text.
    std::string bytes = kJpegStart;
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
    const Answer up = toAnswer(
        files->Post("/upload", basic(session.ssid), uploadForm(session.ssid, "chat", kJpegStart + "x")));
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

TEST_F(StandinFiles, AVoiceFileIsFetchedAgainWithoutCredentialsFromWhereItsDownloadEnds) {
    auto files = s.files();
    const Answer up = toAnswer(
        files->Post("/upload", basic(session.ssid), uploadForm(session.ssid, "audio", kAmr, "upload.amr")));
    ASSERT_EQ(up.body["state"], Value(0)) << up.raw;
    const std::string key = up.body["key"].stringValue();

    // The authorized request ends at an address of its own, which then serves without credentials.
    const auto reader = s.login("13900000001", "parent01");
    auto first = files->Get("/" + key, basic(reader.ssid));
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 302);
    const std::string location = first->get_header_value("Location");
    ASSERT_EQ(location.rfind("/shared/", 0), 0u) << location;
    EXPECT_EQ(location.find(key), std::string::npos) << "the address does not give the key away";
    for (int time = 0; time < 2; ++time) { // the client's download and then its plain GET
        auto plain = files->Get(location);
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain->status, 200);
        EXPECT_EQ(plain->body, kAmr);
        // Plain bytes, which every voice download of the client takes.
        EXPECT_EQ(plain->get_header_value("Content-Type"), "application/octet-stream");
    }
    // Followed as the client's download follows it.
    files->set_follow_location(true);
    auto followed = files->Get("/" + key, basic(reader.ssid));
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed->body, kAmr);
    files->set_follow_location(false);

    const std::pair<std::string, int> withoutCredentials[] = {
        {"/" + key, 401},                                  // the key itself still needs them
        {"/shared/0123456789abcdef0123456789abcdef", 404}, // a link never given
        {"/shared/" + key, 401},                           // a key is no link
    };
    for (const auto& [path, status] : withoutCredentials) {
        auto r = files->Get(path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, status) << path;
    }
}

// Files go back to web views and browsers: only what the bytes show passes, and it is served
// as what it is, never sniffed into something else.
TEST_F(StandinFiles, AudioTakesAmrEveryOtherPlacePicturesServedByTheirBytes) {
    const std::string wav = "RIFF" + std::string(4, '\0') + "WAVEfmt ";
    const std::string png("\x89PNG\r\n\x1A\n", 8);
    const std::string html = "<!DOCTYPE html><script>alert(document.cookie)</script>";
    struct Case {
        const char* location;
        std::string bytes;
        bool taken;
        const char* type; // as served
    };
    const Case cases[] = {
        {"chat", kJpegStart + "jpeg", true, "image/jpeg"},
        {"chat", png + "png", true, "image/png"},
        {"chat", "GIF89a gif", true, "image/gif"},
        {"chat", kAmr, false, nullptr},
        {"chat", "plain text", false, nullptr},
        {"audio", kAmr, true, nullptr}, // served through its shared address
        {"audio", wav, false, nullptr},
        {"audio", kJpegStart, false, nullptr},
        {"circle", png, true, "image/png"},
        {"circle", html, false, nullptr},
        {"head", kJpegStart + "jpeg", true, "image/jpeg"},
        {"head", html, false, nullptr},
        {"head", "anything", false, nullptr},
    };
    auto files = s.files();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.location) + " " + c.bytes.substr(0, 6));
        const Answer up = toAnswer(
            files->Post("/upload", basic(session.ssid), uploadForm(session.ssid, c.location, c.bytes)));
        EXPECT_EQ(up.status, 200) << up.raw;
        EXPECT_EQ(up.body["state"], Value(c.taken ? 0 : 90));
        if (!c.type) continue;
        auto down = files->Get("/" + up.body["key"].stringValue(), basic(session.ssid));
        ASSERT_TRUE(down);
        EXPECT_EQ(down->get_header_value("Content-Type"), c.type);
        EXPECT_EQ(down->get_header_value("X-Content-Type-Options"), "nosniff");
    }

    // A page an older stand-in kept under the type its uploader named is served as bytes.
    auto stored = s.service.store().addFile("head", session.uid, "text/html", html);
    ASSERT_TRUE(stored);
    auto down = files->Get("/" + stored->key, basic(session.ssid));
    ASSERT_TRUE(down);
    EXPECT_EQ(down->get_header_value("Content-Type"), "application/octet-stream");
    EXPECT_EQ(down->get_header_value("X-Content-Type-Options"), "nosniff");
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
    const Answer up = toAnswer(
        files->Post("/upload", basic(session.ssid),
                    uploadForm(session.ssid, "circle", kJpegStart + "picture", "../../escaped.jpg")));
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
