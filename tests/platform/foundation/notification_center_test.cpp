/*
 * Tests NotificationCenter through a fixture that owns a run loop and records which observers ran.
 * Each observer is tied to a shared_ptr owner: an observer whose owner has expired is skipped, and
 * is dropped before later posts or registrations. Posting delivers synchronously, in registration
 * order, to observers of that name and, where one was given, that sender. Observers may be removed
 * while a post is being delivered. Each live RunLoop has its own default center.
 */
#include "platform/core/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace core;
using namespace foundation;

namespace {

// The loop is declared before center, so it exists when defaultCenter() is read; the last test
// shows that the default center belongs to the current loop.
struct Notifications : ::testing::Test {
    RunLoop loop{std::make_shared<ManualClock>()};
    NotificationCenter& center = NotificationCenter::defaultCenter();
    std::vector<std::string> calls;

    // Registers an observer that records label on each delivery. The caller must keep the returned
    // owner alive, because dropping it ends the observation. The handler captures this, so it must
    // not run after the fixture is gone.
    std::shared_ptr<int> observer(const std::string& label, const std::string& name = "ping") {
        auto owner = std::make_shared<int>(0);
        center.addObserver(owner, name, [this, label](const Notification&) { calls.push_back(label); });
        return owner;
    }
};

} // namespace

TEST_F(Notifications, DeliversSynchronouslyInRegistrationOrderWithPayload) {
    auto a = observer("a");
    auto b = observer("b");
    auto other = observer("other", "pong");
    foundation::Value seen;
    auto c = std::make_shared<int>(0);
    center.addObserver(c, "ping", [&](const Notification& n) { seen = n.userInfo["id"]; });

    // Posts "ping" with an empty second argument and a userInfo object that the third observer
    // reads.
    center.post("ping", {}, foundation::Value::object({{"id", 7}}));

    // The "pong" observer is not called, and c, added after b, also ran because seen became 7.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(seen.intValue(), 7);
}

TEST_F(Notifications, ObserverWhoseOwnerIsGoneIsSkippedAndDropped) {
    auto a = observer("a");
    auto b = observer("b");
    a.reset();
    center.post("ping");
    EXPECT_EQ(calls, std::vector<std::string>{"b"});
    // The expired observer is not only skipped but removed, leaving one registration under "ping".
    EXPECT_EQ(center.observerCount("ping"), 1u);
}

TEST_F(Notifications, ObserversWhoseOwnersAreGoneDoNotPileUpUnderANameNeverPosted) {
    // Each ended owner (a session's screen) leaves an observer of a name that is not posted
    // again; what its handler holds goes once later observers come, not at the name's next post.
    auto held = std::make_shared<int>(0);
    for (int session = 0; session < 100; ++session) {
        auto owner = std::make_shared<int>(0);
        center.addObserver(owner, "seldom", [held](const Notification&) {});
    }
    auto later = observer("later");
    // Count 1 means every handler copy of held was destroyed. Expired observers under "seldom"
    // were dropped when a "ping" observer was added, without any post of "seldom".
    EXPECT_EQ(held.use_count(), 1);
}

TEST_F(Notifications, RemovingDuringDeliverySkipsTheRemovedObserverSafely) {
    auto first = std::make_shared<int>(0);
    std::shared_ptr<int> second;
    center.addObserver(first, "ping", [&](const Notification&) {
        calls.push_back("first");
        center.removeObserver(second.get()); // not yet called in this post
        center.removeObserver(first.get());  // itself, while being called
    });
    second = observer("second");

    center.post("ping");
    center.post("ping");

    // Second never runs, even in the first post where it came after first; the second post reaches
    // no one because first removed itself.
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
}

TEST_F(Notifications, RemoveByNameAndBySenderLeaveTheRest) {
    auto owner = std::make_shared<int>(0);
    int fromA = 0, fromB = 0, other = 0;
    int senderA = 0, senderB = 0;
    center.addObserver(
        owner, "changed", [&](const Notification&) { ++fromA; }, &senderA);
    center.addObserver(
        owner, "changed", [&](const Notification&) { ++fromB; }, &senderB);
    center.addObserver(owner, "other", [&](const Notification&) { ++other; });

    // A sender-bound observer hears only posts from that sender. Removing with a name and sender
    // drops just that registration; removing by name drops the rest for that name but leaves
    // "other".
    center.post("changed", {}, {}, &senderA);
    center.removeObserver(owner.get(), "changed", &senderA);
    center.post("changed", {}, {}, &senderA);
    center.post("changed", {}, {}, &senderB);
    center.removeObserver(owner.get(), "changed");
    center.post("changed", {}, {}, &senderB);
    center.post("other");

    EXPECT_EQ(fromA, 1);
    EXPECT_EQ(fromB, 1);
    EXPECT_EQ(other, 1);
}

TEST_F(Notifications, EachRunLoopHasItsOwnCenter) {
    auto a = observer("a");
    {
        // While inner lives, defaultCenter() is its own center, which has no observers; once inner
        // is destroyed the fixture's center is current again.
        RunLoop inner{std::make_shared<ManualClock>()};
        NotificationCenter::defaultCenter().post("ping");
    }
    EXPECT_TRUE(calls.empty());
    NotificationCenter::defaultCenter().post("ping");
    EXPECT_EQ(calls, std::vector<std::string>{"a"});
}
