// Bad input of every kind is answered with an error answer, and the stand-in keeps serving.

#include "StandinTestSupport.h"
#include "platform/foundation/Base64.h"

#include <gtest/gtest.h>

namespace standin::test {
namespace {

using foundation::Value;

enum class Listener { Security, Http, Files, Admin };

// One row of the table. `status` is the expected HTTP status, and `code` is the integer expected
// under the answer's `key` member. Routes report their codes under different names ("state", "err"
// or "status"), so each row carries its own key.
struct BadInput {
    const char* what;
    Listener listener;
    const char* path;
    std::string body; // "$SSID" stands for a valid session id
    int status;
    const char* key;
    int code;
};

// Builds `depth` opening brackets followed by as many closing ones, so nested(3) gives "[[[]]]".
// With 5000 it makes a body far deeper than any valid request, and the rows expect a plain 400 for
// it.
std::string nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

// A device object with every field present and correctly typed. It is spliced into the version
// body so that the text "version" is the only wrong member there.
const std::string kDevice =
    R"({"systemType":1,"version":"1.0","deviceToken":"","deviceID":"D","systemVersion":"12","deviceModel":"M"})";

TEST(StandinBadInput, IsAnsweredWithAnErrorAndNeverCrashes) {
    // A real session is needed so that the "$SSID" bodies fail on their shape and not on a missing
    // session.
    auto& s = sharedStandin();
    const auto session = s.login("13800000001", "teach001");
    ASSERT_FALSE(session.ssid.empty());
    // The account alone is 20 * 1024 = 20480 characters, enough for the row that expects 413 for
    // an oversized body.
    const std::string tooLarge = R"({"account":")" + std::string(20 * 1024, 'a') + R"(","password":"x"})";

    // Most rows expect 400 with code 90. The exceptions are an oversized body (413), an unknown
    // path (404), the device-data rows (-1 under "status"), and a missing ssid, which is answered
    // 200 with 30 under "err".
    const BadInput cases[] = {
        // log-in
        {"not JSON", Listener::Security, "/v2/login", "account=1&password=2", 400, "state", 90},
        {"empty body", Listener::Security, "/v2/login", "", 400, "state", 90},
        {"truncated JSON", Listener::Security, "/v2/login", R"({"account":"13800000001",)", 400, "state", 90},
        {"a list, not an object", Listener::Security, "/v2/login", "[1,2]", 400, "state", 90},
        {"a bare number", Listener::Security, "/v2/login", "7", 400, "state", 90},
        {"account as a number", Listener::Security, "/v2/login", R"({"account":13800000001,"password":"x"})",
         400, "state", 90},
        {"password missing", Listener::Security, "/v2/login", R"({"account":"13800000001"})", 400, "state",
         90},
        {"password null", Listener::Security, "/v2/login", R"({"account":"13800000001","password":null})",
         400, "state", 90},
        {"oversized body", Listener::Security, "/v2/login", tooLarge, 413, "err", 90},
        {"deeply nested", Listener::Security, "/v2/login", nested(5000), 400, "state", 90},
        {"invalid UTF-8", Listener::Security, "/v2/login", "{\"account\":\"\xff\xfe\",\"password\":\"x\"}",
         400, "state", 90},
        // user record
        {"data missing", Listener::Security, "/v2/GetUserByUid", R"({"ssid":"$SSID"})", 400, "err", 90},
        {"data a text", Listener::Security, "/v2/GetUserByUid", R"({"ssid":"$SSID","data":"10001"})", 400,
         "err", 90},
        {"uid an object", Listener::Security, "/v2/GetUserByUid", R"({"ssid":"$SSID","data":{"uid":{}}})",
         400, "err", 90},
        {"uid not a number", Listener::Security, "/v2/GetUserByUid",
         R"({"ssid":"$SSID","data":{"uid":"12a"}})", 400, "err", 90},
        {"uid too long", Listener::Security, "/v2/GetUserByUid",
         R"({"ssid":"$SSID","data":{"uid":"99999999999999999999999"}})", 400, "err", 90},
        {"ssid a number", Listener::Security, "/v2/GetUserByUid", R"({"ssid":5,"data":{"uid":10001}})", 400,
         "err", 90},
        {"ssid missing", Listener::Security, "/v2/GetUserByUid", R"({"data":{"uid":10001}})", 200, "err", 30},
        // device data
        {"device fields missing", Listener::Security, "/v2/pushVersion", R"({"ssid":"$SSID"})", 400, "status",
         -1},
        {"device field of a wrong type", Listener::Security, "/v2/pushVersion",
         R"({"ssid":"$SSID","data":{"systemType":"1","version":1}})", 400, "status", -1},
        {"version body without data", Listener::Http, "/v2/app/version", R"({"version":1,"type":1})", 400,
         "status", -1},
        {"version body with text version", Listener::Http, "/v2/app/version",
         R"({"version":"1","type":1,"data":)" + kDevice + "}", 400, "status", -1},
        {"token body not JSON", Listener::Http, "/v2/app/putToken", "<xml/>", 400, "err", 90},
        {"unknown path", Listener::Http, "/v2/nothing", "{}", 404, "err", 90},
        // files
        {"upload not multipart", Listener::Files, "/upload", R"({"ssid":"$SSID"})", 400, "state", 90},
        // admin, with its token
        {"admin body not JSON", Listener::Admin, "/admin/version", "status=1", 400, "err", 90},
        {"admin status a text", Listener::Admin, "/admin/version", R"({"status":"1"})", 400, "err", 90},
        {"admin push of a wrong code", Listener::Admin, "/admin/push",
         R"({"uid":10001,"code":200,"data":[]})", 400, "err", 90},
        {"admin fault without effect", Listener::Admin, "/admin/fault", R"({"path":"/v2/login"})", 400, "err",
         90},
        {"admin fault of a wrong kind", Listener::Admin, "/admin/fault", R"({"socket":"melt"})", 400, "err",
         90},
        {"admin deeply nested", Listener::Admin, "/admin/version", nested(5000), 400, "err", 90},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string body = c.body;
        // Only the first "$SSID" is replaced, 5 being its length; each row holds at most one.
        if (const auto at = body.find("$SSID"); at != std::string::npos) body.replace(at, 5, session.ssid);
        std::unique_ptr<httplib::Client> client;
        httplib::Headers headers;
        // Each row gets a fresh client for its listener. The files listener is given HTTP Basic
        // credentials "ssid:<session id>" and the admin listener its token header, so those rows
        // are judged on the body and not on authorization.
        switch (c.listener) {
        case Listener::Security:
            client = s.security();
            break;
        case Listener::Http:
            client = s.http();
            break;
        case Listener::Files:
            client = s.files();
            headers = {{"Authorization", "Basic " + foundation::base64::encode("ssid:" + session.ssid)}};
            break;
        case Listener::Admin:
            client = s.admin();
            headers = {{"X-Admin-Token", kAdminToken}};
            break;
        }
        const Answer a = postJson(*client, c.path, body, headers);
        EXPECT_EQ(a.status, c.status) << a.raw;
        // Compares the member named by the row's key with the expected code as a Value, so the
        // type matters too: an integer is expected, not a text.
        EXPECT_EQ(a.body[c.key], Value(c.code)) << a.raw;
    }

    // Still serving.
    EXPECT_FALSE(s.login("13800000001", "teach001").ssid.empty());
}

// Multipart uploads that carry a valid session but a wrong set of parts, with each refusal checked
// for its status and code.
TEST(StandinBadInput, UploadsOfTheWrongShapeAreRefused) {
    auto& s = sharedStandin();
    const auto session = s.login("13800000002", "teach002");
    // The same Basic credentials as the files rows above, "ssid:" followed by the session id,
    // base64-encoded.
    const httplib::Headers auth{
        {"Authorization", "Basic " + foundation::base64::encode("ssid:" + session.ssid)}};
    // `state` is the expected code. It is read under "state" except for 413 answers, whose code is
    // under "err".
    struct Case {
        const char* what;
        httplib::MultipartFormDataItems form;
        int status;
        int state;
    };
    // 80 * 1024 = 81920 bytes of file content, expected to exceed the upload limit and draw 413.
    const std::string tooLarge(80 * 1024, 'x');
    // Each form item is {name, content, filename, content type}. Every case sends the ssid part,
    // so the refusal comes from the location or file parts alone.
    const Case cases[] = {
        // A value the stand-in refuses is answered as the client reads it.
        {"unknown location",
         {{"ssid", session.ssid, "", ""},
          {"location", "../etc", "", ""},
          {"filename", "x", "a.jpg", "image/jpeg"}},
         200,
         90},
        {"no location", {{"ssid", session.ssid, "", ""}, {"filename", "x", "a.jpg", "image/jpeg"}}, 400, 90},
        {"no file part", {{"ssid", session.ssid, "", ""}, {"location", "chat", "", ""}}, 400, 90},
        {"empty file",
         {{"ssid", session.ssid, "", ""},
          {"location", "chat", "", ""},
          {"filename", "", "a.jpg", "image/jpeg"}},
         400,
         90},
        {"oversized file",
         {{"ssid", session.ssid, "", ""},
          {"location", "chat", "", ""},
          {"filename", tooLarge, "a.jpg", "image/jpeg"}},
         413,
         90},
    };
    // One client is reused for all cases, since uploads here change nothing the next case depends
    // on.
    auto files = s.files();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Answer a = toAnswer(files->Post("/upload", auth, c.form));
        EXPECT_EQ(a.status, c.status) << a.raw;
        // A 413 answer carries its code under "err"; every other upload answer uses "state".
        const char* key = c.status == 413 ? "err" : "state";
        EXPECT_EQ(a.body[key], Value(c.state)) << a.raw;
    }
}

} // namespace
} // namespace standin::test
