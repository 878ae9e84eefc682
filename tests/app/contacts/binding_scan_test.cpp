// The scan screen on the binding road: the parent's code of a scanned text, its look-up and
// the confirm screen it opens.

#include "apps/VQSScanViewController.h"
#include "binding_fixture.h"
#include "contacts/BindingViewController.h"
#include "platform/ui/ScanView.h"

namespace binding_test {
namespace {

// The path of the code look-up; the tests set its answer and hold or count its requests.
const char* const kLookup = "/v2/bindinfo";

// A look-up answer that finds a student: state 0 and info of type 1 carrying that student's data;
// only the name changes from case to case.
Value found(const char* xm) {
    return Value::object({{"state", 0},
                          {"info", Value::object({{"type", 1},
                                                  {"data", Value::object({{"xm", xm},
                                                                          {"xbm", 2},
                                                                          {"xxmc", "实验小学"},
                                                                          {"bjmc", "三年级一班"},
                                                                          {"ryh", "202301020001"}})}})}});
}

// Every test starts on the scan screen, reached the way a parent reaches it: the student list is
// answered with err 5, so only the add row shows, and that row is tapped.
class BindingScanTest : public BindingFixture {
protected:
    BindingScanTest() {
        answers["/v2/get_stu_info"] = Value::object({{"err", 5}});
        list = open(std::make_shared<BindingViewController>());
        EXPECT_TRUE(driver->tap("'添加帐号'"));
        settle();
        // The scan screen must be the top of the stack after the tap; each test uses it through
        // this pointer.
        scan = std::dynamic_pointer_cast<VQSScanViewController>(stack->topViewController());
        EXPECT_TRUE(scan);
    }
    std::shared_ptr<BindingViewController> list;
    std::shared_ptr<VQSScanViewController> scan;
};

// The text "4:S20230102,1:3Z7CTYTPJ738" holds two comma-separated typed parts; only the part typed
// 1 becomes the stored parent's code, "3Z7CTYTPJ738", and the look-up body carries type 1 with
// that code.
TEST_F(BindingScanTest, TheParentsCodeIsStoredLookedUpAndTheConfirmScreenOpensOnTheScanScreensStack) {
    auto& screens = recordScreens();
    answers[kLookup] = found("陈悦");
    // Holding the look-up keeps its request open, so the waiting prompt can be checked before the
    // answer comes.
    http->hold(kLookup);
    scan->showNextVCWithScanResult("4:S20230102,1:3Z7CTYTPJ738");
    EXPECT_EQ(regInfo()["qcode"], Value("3Z7CTYTPJ738"));
    EXPECT_EQ(http->bodies(kLookup),
              std::vector<Value>{Value::object({{"type", 1}, {"qcode", "3Z7CTYTPJ738"}})});
    EXPECT_TRUE(driver->exists("'请稍后'"));
    http->release();
    settle();
    // Once the answer comes, the scan view is no longer busy.
    EXPECT_FALSE(scan->qRScanView()->isBusy());
    // The scan screen stays on the stack, beneath the confirm screen.
    ASSERT_EQ(screens.calls(), std::vector<std::string>{"bindingConfirm()"});
    // The confirm screen is opened on the same navigation stack as the scan screen.
    EXPECT_EQ(screens.openings().back().nav.lock(), stack);
    EXPECT_EQ(screens.bindingData()["xm"], Value("陈悦"));
    // The info type of the answer is kept on the user as scanAnswer.
    EXPECT_EQ(user->scanAnswer["type"], Value(1));
    // The code is a key to the student: logged lines mask it.
    EXPECT_TRUE(anyLogContains("qcodeKeyPair"));
    EXPECT_FALSE(anyLogContains("3Z7CTYTPJ738"));
}

// Each case gives a scanned text, the network state and the look-up answer, then the number of
// requests, the stored code ("?" for none) and the alert it expects.
TEST_F(BindingScanTest, WhatATextOrALookUpThatFindsNoStudentShows) {
    struct Case {
        const char* name;
        const char* text;
        bool online;
        Value answer;
        std::size_t sent;
        const char* qcode; // "?" when none is stored
        const char* alert;
    };
    // Texts with no type-1 part, a malformed part or an empty code send nothing; state 10, null
    // data, another state and a transport failure each send one request and store the code;
    // offline stores the code but sends nothing.
    const std::vector<Case> cases{
        {"no parent's code", "4:S1,0:13900000001", true, found("x"), 0, "?", "|该二维码中没有可用的激活码"},
        {"not a typed part", "1:PB:1", true, found("x"), 0, "?", "|该二维码中没有可用的激活码"},
        {"an empty code is not asked", "1:", true, Value::object({{"state", 10}}), 0, "?",
         "|该二维码中没有可用的信息"},
        {"withdrawn", "1:YBXX967U4FAV", true, Value::object({{"state", 10}}), 1, "YBXX967U4FAV",
         "|激活码无效"},
        {"no student", "1:PB1", true,
         Value::object({{"state", 0}, {"info", Value::object({{"type", 1}, {"data", Value::null()}})}}), 1,
         "PB1", "|获取激活码相关信息失败，请重试"},
        {"another state", "1:PB1", true, Value::object({{"state", 3}}), 1, "PB1",
         "|获取激活码相关信息失败，请重试"},
        {"a transport failure", "1:PB1", true, Value(), 1, "PB1", "|获取激活码相关信息失败，请重试"},
        {"offline", "1:PB1", false, found("x"), 0, "PB1", "|网络无法连接，无法完成本操作"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        http->clearRequests();
        // regInfo is reset on each pass, so a code stored by an earlier case cannot be mistaken
        // for this one's.
        Util::getRegData()->regInfo = Value::object({{"utype", 1}});
        // networkStatus 2 stands for online and 0 for offline in these tests.
        user->connection().networkStatus = c.online ? 2 : 0;
        answers[kLookup] = c.answer;
        scan->showNextVCWithScanResult(c.text);
        settle();
        EXPECT_EQ(http->count(kLookup), c.sent);
        EXPECT_EQ(regInfo()["qcode"].isNil() ? "?" : regInfo()["qcode"].stringValue(), c.qcode);
        EXPECT_EQ(alertText(), c.alert);
        // In every case the scan view ends idle and the scan screen stays on top, with no confirm
        // screen pushed.
        EXPECT_FALSE(scan->qRScanView()->isBusy());
        EXPECT_EQ(stack->topViewController(), scan);
        // The alert is dismissed so the next case's alert text is read alone.
        dismissAlert();
    }
}

} // namespace
} // namespace binding_test
