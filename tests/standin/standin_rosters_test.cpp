// Rosters and bindings of the security server against the seeded school: a student's teachers
// and guardians, a teacher's classes and their students, group information, and binding a
// student to a parent with an activation code.

#include "StandinTestSupport.h"

#include <gtest/gtest.h>

namespace standin::test {
namespace {

using foundation::Value;

// Reads one field from each item as text so that expected rows can be written as strings; a null
// or absent field becomes the word "null", as in the head teacher's missing course.
std::vector<std::string> column(const Value& list, const char* key) {
    std::vector<std::string> out;
    for (const auto& item : list.items())
        out.push_back(item[key].isNull() ? "null" : item[key].stringValue());
    return out;
}

// One request and what it must answer: result is compared with body[key], where key is "err" by
// default and "state" for binding calls; status defaults to 200, and check runs only when result
// matched.
struct Case {
    const char* name;
    const char* account;
    const char* password;
    const char* path;
    Value body;
    int result;
    std::function<void(const Value&)> check = nullptr;
    const char* key = "err";
    int status = 200;
};

void run(const std::vector<Case>& cases, RunningStandin& s = sharedStandin()) {
    auto security = s.security();
    std::map<std::string, std::string> sessions;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A body that is not an object is replaced by an empty one, so the ssid can still be set
        // on it.
        Value body = c.body.isDictionary() ? c.body : Value::object({});
        // A null account sends no ssid at all, which is how the no-session cases are made.
        if (c.account) {
            auto& ssid = sessions[c.account];
            // Logs in on first use of the account and reuses the same session for that account's
            // later cases.
            if (ssid.empty()) ssid = s.login(c.account, c.password).ssid;
            body.set("ssid", ssid);
        }
        const Answer a = postJson(*security, c.path, body);
        EXPECT_EQ(a.status, c.status) << a.raw;
        EXPECT_EQ(a.body[c.key], Value(c.result)) << a.raw;
        // The detailed check is skipped when the result code is wrong, so one refusal does not
        // produce a cascade of field failures.
        if (c.check && a.body[c.key] == Value(c.result)) c.check(a.body);
    }
}

// Wraps the members under "data", the shape most /v2 calls read; get_guardian_info is the
// exception that reads a flat body.
Value data(std::initializer_list<std::pair<std::string, Value>> members) {
    return Value::object({{"data", Value::object(members)}});
}

TEST(StandinRosters, AStudentsTeachersAndGuardians) {
    const char* student = "202301010001";
    run({
        {"the class's teachers with their courses", student, "stu0101", "/v2/GetTeachersByStudent",
         data({{"uid", 10201}}), 0,
         [](const Value& a) {
             const Value& list = a["data"]["list"];
             // 10002 appears twice because the same teacher teaches the class in two courses; each
             // row is one teacher and course pair.
             EXPECT_EQ(column(list, "uid"), (std::vector<std::string>{"10001", "10002", "10002"}));
             EXPECT_EQ(column(list, "kcmc"), (std::vector<std::string>{"语文", "数学", "科学"}));
             EXPECT_EQ(list[0]["xm"], Value("王丽"));
             EXPECT_EQ(list[0]["nick"], Value("王老师"));
             // Icons are file keys of 24 characters.
             EXPECT_EQ(list[0]["icon"].text().size(), 24u);
         }},
        {"a head teacher without a course there", "13900000003", "parent03", "/v2/GetTeachersByStudent",
         data({{"uid", 10203}}), 0,
         [](const Value& a) {
             EXPECT_EQ(column(a["data"]["list"], "uid"), (std::vector<std::string>{"10001", "10002"}));
             // The head teacher has no course in this class, so kcmc comes back null.
             EXPECT_EQ(column(a["data"]["list"], "kcmc"), (std::vector<std::string>{"语文", "null"}));
         }},
        {"someone else's child", "13900000002", "parent02", "/v2/GetTeachersByStudent",
         data({{"uid", 10201}}), 1},
        {"a parent without students asks for himself", "13900000020", "parent20", "/v2/GetTeachersByStudent",
         data({{"uid", 10120}}), 5},
        {"two guardians, flat body", "13800000001", "teach001", "/v2/get_guardian_info",
         Value::object({{"uid", 10201}}), 0,
         [](const Value& a) {
             // Guardian answers sit under "info", not "data".
             const Value& list = a["info"]["list"];
             EXPECT_EQ(column(list, "uid"), (std::vector<std::string>{"10101", "10121"}));
             EXPECT_EQ(column(list, "relation"), (std::vector<std::string>{"父亲", "母亲"}));
             EXPECT_EQ(list[1]["xbm"], Value(2));
             // Relation and sex come from the seeded guardian rows; status is only checked for the
             // first guardian.
             EXPECT_EQ(list[0]["status"], Value(1));
             EXPECT_EQ(list[0]["icon"].text().size(), 24u);
         }},
        {"the id as text", student, "stu0101", "/v2/get_guardian_info", Value::object({{"uid", "10201"}}), 0},
        {"under data it is not read", student, "stu0101", "/v2/get_guardian_info", data({{"uid", 10201}}), 90,
         nullptr, "err", 400},
        {"a teacher of another school", "13800000003", "teach003", "/v2/get_guardian_info",
         Value::object({{"uid", 10201}}), 1},
        {"no session", nullptr, nullptr, "/v2/get_guardian_info", Value::object({{"uid", 10201}}), 30},
    });
}

// In this test the uid is sent as text, and the refusals show that it must still name the
// session's own user.
TEST(StandinRosters, ATeachersClassesStudentsAndGroups) {
    run({
        {"one class in two courses", "13800000002", "teach002", "/v2/getSubClassList",
         data({{"uid", "10002"}}), 0,
         [](const Value& a) {
             const Value& list = a["data"]["list"];
             // One row for each course the teacher gives in a class, so class 101 appears twice.
             EXPECT_EQ(column(list, "bjId"), (std::vector<std::string>{"101", "101"}));
             EXPECT_EQ(column(list, "kcmc"), (std::vector<std::string>{"数学", "科学"}));
             EXPECT_EQ(column(list, "kcId"), (std::vector<std::string>{"2", "5"}));
             EXPECT_EQ(list[0]["bjmc"], Value("三年级一班"));
         }},
        {"another's classes", "13800000002", "teach002", "/v2/getSubClassList", data({{"uid", "10001"}}), 1},
        {"a parent teaches nothing", "13900000001", "parent01", "/v2/getSubClassList",
         data({{"uid", "10101"}}), 5},
        {"a class's students", "13800000002", "teach002", "/v2/GetStudentsByClass", data({{"id", 101}}), 0,
         [](const Value& a) {
             EXPECT_EQ(a["data"]["id"], Value(101));
             EXPECT_EQ(column(a["data"]["list"], "xm"), (std::vector<std::string>{"刘小洋", "陈悦"}));
             EXPECT_EQ(a["data"]["list"][0]["status"], Value(1));
         }},
        {"the head teacher's class", "13800000002", "teach002", "/v2/GetStudentsByClass", data({{"id", 102}}),
         0},
        {"a class the teacher does not teach", "13800000003", "teach003", "/v2/GetStudentsByClass",
         data({{"id", 101}}), 1},
        {"group information", "13800000001", "teach001", "/v2/queryCtgInfo", data({{"id", 501}}), 0,
         [](const Value& a) {
             EXPECT_EQ(a["data"]["id"], Value(501));
             EXPECT_EQ(a["data"]["name"], Value("三年级一班家长群"));
             EXPECT_EQ(a["data"]["type"], Value(3));
             EXPECT_EQ(a["data"]["icon"].text().size(), 24u);
         }},
        {"no such group", "13800000001", "teach001", "/v2/queryCtgInfo", data({{"id", 999}}), 0,
         [](const Value& a) { EXPECT_TRUE(a["data"].isNull()); }},
        {"a group of others", "13800000001", "teach001", "/v2/queryCtgInfo", data({{"id", 503}}), 1},
        {"no session", nullptr, nullptr, "/v2/GetStudentsByClass", data({{"id", 101}}), 30},
    });
}

TEST(StandinRosters, ActivationCodesAreLookedUpWithoutASession) {
    // Builds a /v2/bindinfo body. The type must be a number, and the text form is refused with 400
    // and state 90.
    auto lookup = [](Value type, Value code) { return Value::object({{"type", type}, {"qcode", code}}); };
    run({
        {"a valid code", nullptr, nullptr, "/v2/bindinfo", lookup(1, "3Z7CTYTPJ738"), 0,
         [](const Value& a) {
             EXPECT_EQ(a["info"]["type"], Value(1));
             EXPECT_EQ(a["info"]["data"], Value::object({{"xm", "陈悦"},
                                                         {"xbm", 2},
                                                         {"xxmc", "阳光实验小学"},
                                                         {"bjmc", "三年级一班"},
                                                         {"ryh", "202301020001"}}));
         },
         "state"},
        {"a withdrawn code", nullptr, nullptr, "/v2/bindinfo", lookup(1, "YBXX967U4FAV"), 10, nullptr,
         "state"},
        {"no such code", nullptr, nullptr, "/v2/bindinfo", lookup(1, "nothing"), 10, nullptr, "state"},
        {"a code of another kind", nullptr, nullptr, "/v2/bindinfo", lookup(4, "3Z7CTYTPJ738"), 10, nullptr,
         "state"},
        {"type as text", nullptr, nullptr, "/v2/bindinfo", lookup("1", "3Z7CTYTPJ738"), 90, nullptr, "state",
         400},
        {"the code a student already bound to this parent", "13900000001", "parent01", "/v2/addbind",
         Value::object({{"qcode", "EC5KGRB4646W"}, {"relation", "爸爸"}}), 34, nullptr, "state"},
        {"binding a withdrawn code", "13900000001", "parent01", "/v2/addbind",
         Value::object({{"qcode", "YBXX967U4FAV"}, {"relation", "爸爸"}}), 10, nullptr, "state"},
        // Refused values are answered as the client reads them, not as malformed HTTP.
        {"binding without a relation", "13900000001", "parent01", "/v2/addbind",
         Value::object({{"qcode", "3Z7CTYTPJ738"}, {"relation", ""}}), 90, nullptr, "state"},
        {"a relation over 32 characters", "13900000001", "parent01", "/v2/addbind",
         Value::object({{"qcode", "3Z7CTYTPJ738"}, {"relation", repeated("爸", 33)}}), 90, nullptr, "state"},
        {"releasing a student not bound", "13900000001", "parent01", "/v2/removebind",
         Value::object({{"uid", 10202}}), 5, nullptr, "state"},
        {"binding without a session", nullptr, nullptr, "/v2/addbind",
         Value::object({{"qcode", "3Z7CTYTPJ738"}, {"relation", "爸爸"}}), 30, nullptr, "state"},
    });
}

// Wrong codes count into the address's lock: these misses run on a stand-in of their own.
TEST(StandinRosters, AStudentsOwnCodeStandsForTheStudentAlone) {
    auto lookup = [](Value type, Value code) { return Value::object({{"type", type}, {"qcode", code}}); };
    RunningStandin s;
    ASSERT_TRUE(s.start());
    run(
        {
            {"a student's own code", nullptr, nullptr, "/v2/bindinfo", lookup(4, "K9RW2HQ7TNXE"), 0,
             [](const Value& a) {
                 EXPECT_EQ(a["info"]["type"], Value(4));
                 EXPECT_EQ(a["info"]["data"]["ryh"], Value("202301010001"));
                 EXPECT_EQ(a["info"]["data"]["xm"], Value("刘小洋"));
             },
             "state"},
            {"a student's code as a parent's", nullptr, nullptr, "/v2/bindinfo", lookup(1, "K9RW2HQ7TNXE"),
             10, nullptr, "state"},
            {"a teacher's kind of code", nullptr, nullptr, "/v2/bindinfo", lookup(2, "K9RW2HQ7TNXE"), 10,
             nullptr, "state"},
            {"binding with a student's own code", "13900000020", "parent20", "/v2/addbind",
             Value::object({{"qcode", "K9RW2HQ7TNXE"}, {"relation", "爸爸"}}), 10, nullptr, "state"},
        },
        s);
}

TEST(StandinRosters, ABindingIsMadeListedAndReleased) {
    RunningStandin s; // its own: bindings change
    ASSERT_TRUE(s.start());
    const auto parent = s.login("13900000020", "parent20");
    auto security = s.security();
    // Adds the parent's session to each body and returns only the parsed body; the HTTP status is
    // not checked here.
    auto post = [&](const char* path, Value body) {
        body.set("ssid", parent.ssid);
        return postJson(*security, path, body).body;
    };
    // err 5 answers a parent with no bound students, both here and after the release below.
    EXPECT_EQ(post("/v2/get_stu_info", Value::object({}))["err"], Value(5)) << "no students yet";
    const Value bind = Value::object({{"qcode", "3Z7CTYTPJ738"}, {"relation", "干爹"}});
    // Binding answers in "state", while get_stu_info answers in "err".
    EXPECT_EQ(post("/v2/addbind", bind)["state"], Value(0));
    const Value listed = post("/v2/get_stu_info", Value::object({}));
    ASSERT_EQ(listed["err"], Value(0));
    ASSERT_EQ(listed["info"]["list"].size(), 1u);
    EXPECT_EQ(listed["info"]["list"][0]["uid"], Value(10202));
    EXPECT_EQ(listed["info"]["list"][0]["relation"], Value("干爹"));
    // Once bound, the same code is refused with 34, just as a code already bound to parent01 is in
    // the shared cases.
    EXPECT_EQ(post("/v2/addbind", bind)["state"], Value(34)) << "the code again";

    // The student's guardians are now both; the new one may read the student's teachers.
    const Value guardians = post("/v2/get_guardian_info", Value::object({{"uid", 10202}}));
    // The new guardian 10120 is listed after the seeded one, in uid order.
    EXPECT_EQ(column(guardians["info"]["list"], "uid"), (std::vector<std::string>{"10102", "10120"}));
    EXPECT_EQ(post("/v2/GetTeachersByStudent", data({{"uid", 10202}}))["err"], Value(0));

    // The release accepts the uid as text. The second release, with the number, finds no binding
    // and answers 5.
    EXPECT_EQ(post("/v2/removebind", Value::object({{"uid", "10202"}}))["state"], Value(0));
    EXPECT_EQ(post("/v2/get_stu_info", Value::object({}))["err"], Value(5));
    EXPECT_EQ(post("/v2/removebind", Value::object({{"uid", 10202}}))["state"], Value(5));
    // After the release the parent may no longer read the student's teachers, the same err 1 as
    // someone else's child.
    EXPECT_EQ(post("/v2/GetTeachersByStudent", data({{"uid", 10202}}))["err"], Value(1));
}

} // namespace
} // namespace standin::test
