// observe(): a method is called while its target and the subscription live, and never after
// either has gone.

#include "common/session/Notifications.h"
#include "common/session/Observe.h"
#include "tests/support/app_test.h"

#include <string>
#include <vector>

namespace observe_test {
namespace {

using namespace school;

struct Listener {
    std::vector<std::string> heard;
    void withNote(const foundation::Notification& note) { heard.push_back(note.name); }
    void plain() { heard.push_back("plain"); }
};

class ObserveTest : public test::AppTest {
protected:
    void post(const char* name) { foundation::NotificationCenter::defaultCenter().post(name); }
};

TEST_F(ObserveTest, CallsTheMethodWhileTargetAndSubscriptionLive) {
    auto listener = std::make_shared<Listener>();
    Subscription a = observe(listener, Notifications::kLogOut, &Listener::withNote);
    Subscription b = observe(listener, Notifications::kReloadBindData, &Listener::plain);
    post(Notifications::kLogOut);
    post(Notifications::kReloadBindData);
    post(Notifications::kRelogin); // not observed
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"LogOut", "plain"}));

    // Dropping the subscription ends its observer; replacing one ends the one before.
    a.cancel();
    b = observe(listener, Notifications::kReloadBindData, &Listener::plain);
    post(Notifications::kLogOut);
    post(Notifications::kReloadBindData);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"LogOut", "plain", "plain"}));
    EXPECT_EQ(foundation::NotificationCenter::defaultCenter().observerCount(Notifications::kReloadBindData),
              1u);
}

TEST_F(ObserveTest, AGoneTargetIsNotCalledAndItsObserverIsDropped) {
    auto listener = std::make_shared<Listener>();
    std::weak_ptr<Listener> weak = listener;
    Subscription s = observe(weak, Notifications::kLogOut, &Listener::plain);
    listener.reset();
    post(Notifications::kLogOut); // must not reach the destroyed listener
    EXPECT_TRUE(s.active());
    s = Subscription();
    EXPECT_EQ(foundation::NotificationCenter::defaultCenter().observerCount(Notifications::kLogOut), 0u);
}

} // namespace
} // namespace observe_test
