// The security server's friends, groups and people, against the seeded school: each route's
// answers, errors and session check as a table.

#include "StandinTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace standin::test {
namespace {

using foundation::Value;

struct Call {
    const char* name;
    const char* path;
    Value body; // "ssid" is added unless the case says "noSession"
    int err;
    std::function<void(const Value& answer)> check = nullptr;
    bool noSession = false;
    int status = 200;
};

// Runs each call as the account, checking the answer's status, result code and content.
void runCalls(const std::string& account, const std::string& password, const std::vector<Call>& calls,
              const char* key = "err") {
    auto& s = sharedStandin();
    const auto session = s.login(account, password);
    ASSERT_FALSE(session.ssid.empty());
    auto security = s.security();
    for (const auto& c : calls) {
        SCOPED_TRACE(c.name);
        Value body = c.body.isDictionary() ? c.body : Value::object({});
        if (!c.noSession) body.set("ssid", session.ssid);
        const Answer a = postJson(*security, c.path, body);
        EXPECT_EQ(a.status, c.status) << a.raw;
        EXPECT_EQ(a.body[key], Value(c.err)) << a.raw;
        if (c.check && a.body[key] == Value(c.err)) c.check(a.body);
    }
}

Value withData(const Value& data) {
    return Value::object({{"data", data}});
}

std::vector<std::int64_t> uids(const Value& list, const char* key = "uid") {
    std::vector<std::int64_t> out;
    for (const auto& item : list.items())
        out.push_back(item[key].integerValue());
    return out;
}

TEST(StandinContacts, GroupMembersAreListedToMembersOnly) {
    runCalls(
        "13800000001", "teach001",
        {
            {"a member asks", "/v2/queryCtgNum", withData(Value::object({{"id", 501}})), 0,
             [](const Value& a) {
                 EXPECT_EQ(a["data"]["id"], Value(501));
                 EXPECT_EQ(uids(a["data"]["list"]), (std::vector<std::int64_t>{10001, 10002, 10101, 10102}));
                 const Value& teacher = a["data"]["list"][0];
                 EXPECT_EQ(teacher["xm"], Value("王丽"));
                 EXPECT_EQ(teacher["userType"], Value("2")) << "a text";
                 EXPECT_EQ(teacher["icon"].text().size(), 24u);
             }},
            {"the id as text", "/v2/queryCtgNum", withData(Value::object({{"id", "501"}})), 0},
            {"a group of others", "/v2/queryCtgNum", withData(Value::object({{"id", 503}})), 1},
            {"no such group", "/v2/queryCtgNum", withData(Value::object({{"id", 999}})), 2},
            {"no id", "/v2/queryCtgNum", withData(Value::object({})), 90, nullptr, false, 400},
            {"no session", "/v2/queryCtgNum", withData(Value::object({{"id", 501}})), 30, nullptr, true},
        });
}

} // namespace
} // namespace standin::test
