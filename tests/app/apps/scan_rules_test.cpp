// What a scanned text leads to under each purpose: one table of texts and purposes, each with
// exactly one outcome (a callback, a lookup with its "type", an alert, the result screen) and
// where the scan screen stands afterwards.

#include "scan_fixture.h"

namespace scan_test {
namespace {

enum class Then {
    Scanning, // the scan screen shows and reads codes again
    Waiting,  // a lookup or the caller is under way, "请稍后" over the frame, the camera off
    Closed,   // the scan screen has left its stack
    Covered,  // the result screen stands above it
};

struct Case {
    const char* purpose;
    int padType; // the sign-up pad's "utype"; 0: none
    const char* text;
    std::vector<std::string> calls;
    std::vector<Value> lookups; // bodies of "/bindinfo"
    const char* alert;          // "message|button"; "" none
    Then then;
};

Value ask(int type, const char* qcode) {
    return Value::object({{"type", type}, {"qcode", qcode}});
}

class ScanRulesTest : public ScanFixture {};

TEST_F(ScanRulesTest, EveryTextAndPurposeHasOneOutcome) {
    const std::vector<Case> cases{
        // Log-in: the first part with ":" or "/" decides.
        {"isLogin", 0, "4:K9RW2HQ7TNXE", {}, {ask(4, "K9RW2HQ7TNXE")}, "", Then::Waiting},
        {"isLogin", 0, "1:PB1,4:SA1", {}, {ask(1, "PB1")}, "", Then::Waiting},
        {"isLogin", 0, ",,4:SA9", {}, {ask(4, "SA9")}, "", Then::Waiting},
        {"isLogin", 0, "2:TC1", {}, {}, "仅学生可以扫码登录|知道了", Then::Closed},
        {"isLogin", 0, "0:13800000001", {}, {}, "该二维码中没有可用的信息|知道了", Then::Closed},
        {"isLogin", 0, "4:", {}, {}, "该二维码中没有可用的信息|知道了", Then::Scanning},
        {"isLogin", 0, "0:", {}, {}, "该二维码中没有可用的信息|知道了", Then::Scanning},
        {"isLogin", 0, "http://example.com/a", {}, {}, "", Then::Covered},
        {"isLogin", 0, "http://example.com/a,4:SA1", {}, {}, "", Then::Covered},
        {"isLogin", 0, "x:y:z", {}, {}, "", Then::Covered},
        {"isLogin", 0, "刘小洋 三年级一班", {}, {}, "", Then::Covered},
        {"isLogin", 0, "card/school/202301010001", {"202301010001"}, {}, "", Then::Closed},
        {"isLogin", 0, "card/202301010001", {}, {}, "该二维码中没有可用的信息|我知道了", Then::Closed},
        {"isLogin", 0, "card/school/", {}, {}, "该二维码中没有可用的信息|我知道了", Then::Closed},
        // Sign-up: a code of the pad's user type; an account goes to the caller, never as a code.
        {"isReg", 2, "2:TC1", {}, {ask(2, "TC1")}, "", Then::Waiting},
        {"isReg", 2, "2:,2:TC2", {}, {ask(2, "TC2")}, "", Then::Waiting},
        {"isReg", 2, "4:SA1", {}, {}, "该二维码中没有可用的激活码|知道了", Then::Scanning},
        {"isReg", 2, "0:13800000001,2:TC1", {"13800000001"}, {ask(2, "TC1")}, "", Then::Waiting},
        {"isReg",
         2,
         "0:13800000001",
         {"13800000001"},
         {},
         "该二维码中没有可用的激活码|知道了",
         Then::Scanning},
        {"isReg",
         0,
         "0:13800000001",
         {"13800000001"},
         {},
         "该二维码中没有可用的激活码|知道了",
         Then::Scanning},
        {"isReg", 2, "0:,2:", {}, {}, "该二维码中没有可用的信息|知道了", Then::Scanning},
        // Binding: the parent's code only.
        {"isBinding", 1, "4:SA1,1:3Z7CTYTPJ738", {}, {ask(1, "3Z7CTYTPJ738")}, "", Then::Waiting},
        {"isBinding", 1, "0:13800000001", {}, {}, "该二维码中没有可用的激活码|知道了", Then::Scanning},
        {"isBinding", 1, "1:", {}, {}, "该二维码中没有可用的信息|知道了", Then::Scanning},
        // Adding a friend, and a caller without a purpose: the first account with a value.
        {"isAddFriend", 0, "0:13800000001", {"13800000001"}, {}, "", Then::Waiting},
        {"isAddFriend", 0, "0:,4:SA1,0:13800000002", {"13800000002"}, {}, "", Then::Waiting},
        {"isAddFriend", 0, "0:", {}, {}, "", Then::Waiting},
        {"", 0, "0:,4:SA1", {}, {}, "", Then::Waiting},
        {"isAddFriend", 0, "4:SA1", {}, {}, "该二维码中没有可用的信息|知道了", Then::Scanning},
        {"", 0, "0:13900000001", {"13900000001"}, {}, "", Then::Waiting},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.purpose) + " " + c.text);
        regInfo() = c.padType ? Value::object({{"utype", c.padType}}) : Value(foundation::Dictionary{});
        http->clearRequests();
        http->hold(kLookup);
        open(c.purpose);
        ASSERT_TRUE(scan->isScanning());
        // Read off the camera: the capture stops with the result, as it does for a person.
        show(school::test::qrCode(c.text, 150));
        ASSERT_TRUE(scan->scanImage());
        settle();
        EXPECT_EQ(called, c.calls);
        EXPECT_EQ(http->bodies(kLookup), c.lookups);
        const std::string alert = alertText();
        EXPECT_EQ(alert, *c.alert ? std::string("|") + c.alert : std::string());
        if (!alert.empty()) pressAlert();
        EXPECT_FALSE(frontAlert());
        switch (c.then) {
        case Then::Scanning:
            EXPECT_EQ(stack->topViewController(), scan);
            EXPECT_TRUE(scan->isScanning());
            EXPECT_EQ(busyText(), "");
            break;
        case Then::Waiting:
            EXPECT_EQ(stack->topViewController(), scan);
            EXPECT_FALSE(scan->isScanning());
            EXPECT_EQ(busyText(), "请稍后");
            break;
        case Then::Closed:
            EXPECT_FALSE(onStack(scan));
            break;
        case Then::Covered: {
            auto result = std::dynamic_pointer_cast<ScanResultViewController>(stack->topViewController());
            ASSERT_TRUE(result);
            EXPECT_EQ(result->strScan(), c.text);
            EXPECT_EQ(busyText(), "");
            break;
        }
        }
        http->release();
        settle();
        while (frontAlert())
            pressAlert();
    }
}

TEST_F(ScanRulesTest, ScannedTextsAndCodesStayOutOfTheLog) {
    regInfo() = Value::object({{"utype", 1}});
    lookupAnswer = found(1);
    open("isBinding");
    show(school::test::frameWith(*school::test::qrCode("4:K9RW2HQ7TNXE,1:3Z7CTYTPJ738")));
    settle();
    ASSERT_EQ(http->count(kLookup), 1u);
    // The scanned text, the codes and the record the lookup found (it names a child).
    EXPECT_TRUE(logged("scanResult:******"));
    EXPECT_TRUE(logged("JSON: ******"));
    EXPECT_TRUE(anyLogContains("qcodeKeyPair"));
    for (const char* secret : {"3Z7CTYTPJ738", "K9RW2HQ7TNXE"})
        EXPECT_FALSE(anyLogContains(secret)) << secret;
}

} // namespace
} // namespace scan_test
