/*
 * Drives a single test through four contact screens in turn: a stranger's card, a friend's card,
 * the friend-requests list and the add-friend screen. Each screen's request is answered through
 * the fixture, and the test checks the texts it expects to see. When SC_SCREENS_DIR is set, the
 * window is also written as a PNG at scale 2 after each screen.
 */
#include "contacts/AddFndViewController.h"
#include "contacts/PersonDetailViewController.h"
#include "contacts/authInfoViewController.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Renderer.h"
#include "tests/app/contacts/person_fixture.h"

#include <algorithm>
#include <cstdlib>

namespace person_test {
namespace {

// The card of a stranger and of a friend, the friend requests and the add-friend screen as a
// person sees them. With SC_SCREENS_DIR set, they are written there with the installed CJK
// font (scripts/screens refreshes docs/screens/ that way).
class PersonScreens : public PeopleTest {};

TEST_F(PersonScreens, TheCardTheRequestsAndAddingAFriend) {
    // Without the variable, no font is switched and `write` only settles.
    const char* dir = std::getenv("SC_SCREENS_DIR");
    if (dir) {
        auto font = graphics::FontMetrics::freetype();
        ASSERT_TRUE(font);
        graphics::FontMetrics::setCurrent(font);
    }
    // Settles even when nothing is written, so every step ends with the screen fully updated.
    const auto write = [&](const char* name) {
        driver->settle();
        if (!dir) return;
        const std::string file = std::string(dir) + "/" + name;
        EXPECT_TRUE(ui::Renderer::writePng(*window, file, 2.0)) << file;
    };
    // Reports each missing text by itself, so one failure names exactly what was not on screen.
    const auto shows = [&](std::initializer_list<const char*> wanted) {
        const auto texts = driver->visibleTexts();
        for (const char* text : wanted)
            EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    };

    answer("/GetWantUser", personAnswer(2001, 2));
    push(school::PersonDetailViewController::initWithUID("2001"));
    shows({"个人信息", "李雷", "身份", "教师", "真实姓名", "李老师", "加好友", "发消息", "个人动态"});
    write("person-stranger-320x568.png");

    // Lists 2002 among the user's friends before the card is opened. Its answer carries relation
    // 0, utype 1 and xbm 2, and the card is expected to show "家长".
    user->contacts().allFriendUIDArray = Value(foundation::Array{Value(2002)});
    answer("/GetWantUser", personAnswer(2002, 0, 1, Value(2)));
    push(school::PersonDetailViewController::initWithUID("2002"));
    shows({"家长", "发消息", "个人动态"});
    write("person-friend-320x568.png");
    // Returns to the root so the next push starts from an empty stack.
    stack->popToRootViewController(false);

    // One request row; `authed` is 0 or 1.
    const auto entry = [](std::int64_t uid, const char* nick, int authed, const char* time) {
        return Value::object(
            {{"uid", uid}, {"nick", nick}, {"icon", ""}, {"authed", authed}, {"time", time}});
    };
    // "from" holds one request and "to" holds two, one of them with authed 1. The expected texts
    // include "同意", "申请中" and "已同意" besides the three nicks.
    answer(
        "/getSendAndReceiveFriendRequest",
        Value::object(
            {{"err", 0},
             {"data", Value::object(
                          {{"from", Value(foundation::Array{entry(3001, "王芳", 0, "2016-05-01 09:00")})},
                           {"to", Value(foundation::Array{entry(3002, "赵强", 0, "2016-05-01 10:00"),
                                                          entry(3003, "孙丽", 1, "2016-04-30 08:00")})}})}}));
    push(std::make_shared<school::authInfoViewController>());
    shows({"新的朋友", "赵强", "同意", "王芳", "申请中", "孙丽", "已同意"});
    write("friend-requests-320x568.png");
    stack->popToRootViewController(false);

    push(std::make_shared<school::AddFndViewController>());
    // The account shown comes from the fixture's "p1001".
    shows({"添加好友", "我的帐号：p1001", "扫一扫"});
    write("add-friend-320x568.png");
}

} // namespace
} // namespace person_test
