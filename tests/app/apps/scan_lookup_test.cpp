// The activation-code lookup ("/bindinfo") of the scan screen: what each purpose does with a
// found record, what it says when nothing is found, and that scanning goes on after each
// failure.

#include "scan_fixture.h"

namespace scan_test {
namespace {

using school::test::frameWith;
using school::test::qrCode;

// ScanFixture supplies the screen, the camera and a "/bindinfo" responder driven by lookupAnswer;
// these tests set the answer and the scanned text.
class ScanLookupTest : public ScanFixture {};

// "4:K9RW2HQ7TNXE" is split at ':' into type 4 and the qcode that form the lookup body. On a found
// record, the pad's utype becomes the record's type, the screen leaves the stack and the
// completion gets the record's ryh.
TEST_F(ScanLookupTest, ALogInCodeClosesTheScreenAndHandsOverThePersonNumber) {
    lookupAnswer = found(4, "刘小洋", "202301010001");
    open("isLogin");
    show(frameWith(*qrCode("4:K9RW2HQ7TNXE")));
    settle();
    EXPECT_EQ(http->bodies(kLookup),
              std::vector<Value>{Value::object({{"type", 4}, {"qcode", "K9RW2HQ7TNXE"}})});
    EXPECT_EQ(regInfo()["utype"], Value(4));
    EXPECT_FALSE(onStack(scan));
    EXPECT_EQ(called, std::vector<std::string>{"202301010001"});
    // The session learns nothing for a log-in.
    EXPECT_TRUE(user->scanAnswer.isNil());
}

// recordScreens records each screen the scan screen asks to open, with the stack it was opened on.
TEST_F(ScanLookupTest, BindingOpensTheConfirmScreenAboveTheScanScreen) {
    auto& screens = recordScreens();
    regInfo() = Value::object({{"utype", 1}});
    lookupAnswer = found(1);
    open("isBinding");
    show(frameWith(*qrCode("1:3Z7CTYTPJ738")));
    settle();
    ASSERT_EQ(screens.calls(), std::vector<std::string>{"bindingConfirm()"});
    // The confirm screen goes on the same stack, above the scan screen, which stays on it.
    EXPECT_EQ(screens.openings().back().nav.lock(), stack);
    EXPECT_EQ(screens.bindingData()["xm"], Value("陈悦"));
    EXPECT_TRUE(onStack(scan));
    EXPECT_EQ(user->scanAnswer["type"], Value(1));
    // Only a student's own code makes the person number the account.
    EXPECT_TRUE(regInfo()["account"].isNil());
    EXPECT_TRUE(called.empty());
    EXPECT_EQ(busyText(), "");
}

// Each type runs on a freshly opened screen with screens cleared. The qcode is whatever follows
// "type:", e.g. "CODE-2", and the confirmation is named by the record's type.
TEST_F(ScanLookupTest, SignUpOpensTheConfirmationWithTheRecordsType) {
    auto& screens = recordScreens();
    for (int type : {4, 2}) {
        SCOPED_TRACE(type);
        screens.clear();
        regInfo() = Value::object({{"utype", type}});
        lookupAnswer = found(type, "刘小洋", "202301010001");
        open("isReg");
        show(frameWith(*qrCode(std::to_string(type) + ":CODE-" + std::to_string(type))));
        settle();
        ASSERT_EQ(screens.calls(),
                  std::vector<std::string>{"signUpConfirmation(" + std::to_string(type) + ")"});
        EXPECT_EQ(screens.openings().back().nav.lock(), stack);
        EXPECT_EQ(regInfo()["qcode"], Value("CODE-" + std::to_string(type)));
        EXPECT_EQ(user->scanAnswer["data"]["xm"], Value("刘小洋"));
        // Only type 4 copies ryh into account; type 2 leaves it empty.
        EXPECT_EQ(regInfo()["account"], type == 4 ? Value("202301010001") : Value());
        EXPECT_TRUE(onStack(scan));
    }
}

// Every failing lookup ends in one alert, with no busy text and the camera stopped; pressing the
// alert resumes scanning on the same screen, with no callback.
TEST_F(ScanLookupTest, WhatALookUpThatFindsNothingSaysAndScanningGoesOn) {
    struct Case {
        const char* name;
        bool online;
        Value answer;
        std::size_t sent;
        const char* alert;
    };
    const Value noRecord =
        Value::object({{"state", 0}, {"info", Value::object({{"type", 4}, {"data", Value::null()}})}});
    const std::vector<Case> cases{
        {"withdrawn code", true, Value::object({{"state", 10}}), 1, "|激活码无效|知道了"},
        {"no record", true, noRecord, 1, "|获取激活码相关信息失败，请重试|知道了"},
        {"no person number", true, found(4, "刘小洋", ""), 1, "|获取激活码相关信息失败，请重试|知道了"},
        {"another state", true, Value::object({{"state", 3}}), 1, "|获取激活码相关信息失败，请重试|知道了"},
        {"no state", true, Value::object({{"info", Value::null()}}), 1,
         "|获取激活码相关信息失败，请重试|知道了"},
        {"transport failure", true, Value(), 1, "|获取激活码相关信息失败，请重试|知道了"},
        {"offline", false, found(4), 0, "|网络无法连接，无法完成本操作|知道了"},
    };
    open("isLogin");
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        http->clearRequests();
        // With networkStatus 0 no request is sent at all, which the offline case checks with a
        // count of 0.
        user->connection().networkStatus = c.online ? 2 : 0;
        // An empty Value makes the fixture's responder fail at the transport instead of answering.
        lookupAnswer = c.answer;
        // Each case another code: a still picture is read once.
        show(frameWith(*qrCode("4:SA" + std::to_string(++n))));
        settle();
        EXPECT_EQ(http->count(kLookup), c.sent);
        EXPECT_EQ(alertText(), c.alert);
        EXPECT_EQ(busyText(), "");
        EXPECT_FALSE(scan->isScanning());
        pressAlert();
        EXPECT_EQ(stack->topViewController(), scan);
        EXPECT_TRUE(scan->isScanning());
        EXPECT_TRUE(called.empty());
    }
}

TEST_F(ScanLookupTest, AnAnswerAfterTheUserLeftStillFillsThePadButOpensNothing) {
    regInfo() = Value::object({{"utype", 4}});
    http->hold(kLookup);
    lookupAnswer = found(4, "刘小洋", "202301010001");
    open("isReg");
    show(frameWith(*qrCode("4:K9RW2HQ7TNXE")));
    // After the pop and the reset, the pending request is the only thing that can still keep the
    // screen alive, which the weak pointer shows.
    std::weak_ptr<VQSScanViewController> weak = scan;
    stack->popViewController(false);
    scan.reset();
    settle();
    // The pending lookup keeps the screen until its answer.
    ASSERT_FALSE(weak.expired());
    http->release();
    settle();
    // The late answer still writes account and scanAnswer, but nothing is pushed, and the screen
    // is freed once the answer is handled.
    EXPECT_EQ(regInfo()["account"], Value("202301010001"));
    EXPECT_EQ(user->scanAnswer["type"], Value(4));
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    EXPECT_TRUE(weak.expired());

    // A failure then says nothing.
    http->hold(kLookup);
    lookupAnswer = Value::object({{"state", 10}});
    open("isReg");
    show(frameWith(*qrCode("4:SA2023010102")));
    stack->popViewController(false);
    settle();
    http->release();
    settle();
    // A failure answered after the screen left shows no alert.
    EXPECT_EQ(alertText(), "");
}

} // namespace
} // namespace scan_test
