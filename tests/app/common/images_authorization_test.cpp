#include "common/images/ImageDownloader.h"
#include "common/images/SessionAuthorization.h"
#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/net/HttpRequest.h"
#include "tests/support/app_test.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace school;

namespace {

// Base64 of "ssid:8f3a1c".
constexpr const char* kHeader = "Basic c3NpZDo4ZjNhMWM=";

class SessionCredentials : public school::test::AppTest {
protected:
    void SetUp() override {
        foundation::Config config;
        config.fileServer = "http://127.0.0.1:8999/";
        AppConfig::set(config);
    }

    static std::optional<std::string> authorizationFor(const std::string& url) {
        return net::headerValue(ImageDownloader::requestOptionsForURL(url).headers, "Authorization");
    }
};

TEST_F(SessionCredentials, PictureRequestsCarryThemOnlyForFileServerAddressesThatDoNotEndInPictureNames) {
    Util::getCurrentUserInfo()->setSsid("8f3a1c");
    const struct {
        const char* url;
        bool withHeader;
    } cases[] = {
        {"http://127.0.0.1:8999/0c9e7f2a", true},
        {"http://127.0.0.1:8999", true},
        {"HTTP://127.0.0.1:8999/0c9e7f2a", true}, // scheme letter case does not matter
        {"http://127.0.0.1:8999/head.png", false},
        {"http://127.0.0.1:8999/head.jpg", false},
        {"http://127.0.0.1:8999/head.jpeg", false},
        {"http://127.0.0.1:8999/head.PNG", true}, // the endings are compared as written
        {"http://127.0.0.1:8999/head.Jpg", true},
        {"http://127.0.0.1:8999/0c9e7fpng", false}, // a key ending in the letters, no dot
        {"http://127.0.0.1:8999/get?name=a.jpg", false},
        {"http://127.0.0.1:8999/get?name=a.jpg&v=2", true},
        {"http://127.0.0.1:8999/head.gif", true},
        // Other origins never see the session id.
        {"http://127.0.0.1:8080/0c9e7f2a", false},
        {"https://127.0.0.1:8999/0c9e7f2a", false},
        {"http://localhost:8999/0c9e7f2a", false},
        {"http://pictures.example/0c9e7f2a", false},
        {"http://127.0.0.1:8999@pictures.example/0c9e7f2a", false},
        {"http://127.0.0.1:8999.pictures.example/0c9e7f2a", false},
        {"file:///127.0.0.1:8999/0c9e7f2a", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(authorizationFor(c.url), c.withHeader ? std::optional<std::string>(kHeader) : std::nullopt)
            << c.url;
        EXPECT_EQ(ImageDownloader::requestOptionsForURL(c.url).timeout, core::seconds(15)) << c.url;
    }
}

TEST_F(SessionCredentials, FollowTheSessionIdOfTheMomentAndAreAbsentWithoutOne) {
    const std::string key = "http://127.0.0.1:8999/0c9e7f2a";
    EXPECT_EQ(sessionBasicAuthorization(), std::nullopt);
    EXPECT_EQ(authorizationFor(key), std::nullopt);

    Util::getCurrentUserInfo()->setSsid("8f3a1c");
    EXPECT_EQ(sessionBasicAuthorization(), kHeader);
    EXPECT_EQ(sessionBasicAuthorizationForURL("http://pictures.example/x"), std::nullopt);

    // A new log-in: later requests carry the new id.
    Util::getCurrentUserInfo()->setSsid("renewed42");
    EXPECT_EQ(authorizationFor(key), "Basic c3NpZDpyZW5ld2VkNDI=");

    Util::getCurrentUserInfo()->setSsid("");
    EXPECT_EQ(authorizationFor(key), std::nullopt);
}

TEST_F(SessionCredentials, FileServerOriginAllowsDefaultPortsAndHostLetterCase) {
    foundation::Config config = AppConfig::current();
    config.fileServer = "https://Files.Example/store/";
    AppConfig::set(config);
    EXPECT_TRUE(isFileServerURL("https://files.example:443/abc"));
    EXPECT_TRUE(isFileServerURL("https://FILES.example/other/path"));
    EXPECT_FALSE(isFileServerURL("http://files.example/abc"));
    EXPECT_FALSE(isFileServerURL("https://files.example:8443/abc"));
    EXPECT_FALSE(isFileServerURL("https://files.example.evil/abc"));
}

} // namespace
