/*
 * Drives the friend-request screen against a faked HTTP transport: the fixture queues an answer
 * for the list request, pushes a new authInfoViewController, and reads back the merged request
 * list and single table cells. The tests cover the order of sent and received requests, the one
 * button of a cell in each state, accepting with its list reload and friend-list refresh, double
 * taps, reported failures, the empty state, offline opening and the delayed pull. Opening is what
 * sends the first list request, so the list answer has to be queued before open().
 */
#include "contacts/authInfoViewController.h"
#include "contacts/authTableViewCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshControl.h"
#include "tests/app/contacts/person_fixture.h"

using school::authInfoViewController;
using school::authTableViewCell;

namespace person_test {
namespace {

// Builds one request as the server lists it. The icon is made from the uid, so request(2001, ...)
// carries icon "i2001". authed is the state the cell's button follows, 0, 1 and 2 in the cases
// below, and time is the text the newest-first order is taken from.
Value request(std::int64_t uid, const std::string& nick, std::int64_t authed, const std::string& time) {
    return Value::object({{"uid", uid},
                          {"nick", nick},
                          {"icon", "i" + std::to_string(uid)},
                          {"authed", authed},
                          {"time", time}});
}

// One screen pointer is shared by the helpers, so open() must run before names() or cellAt(),
// which both dereference it.
class FriendRequestsTest : public PeopleTest {
protected:
    // The default answer is a success with both arrays empty, so a test that opens without queuing
    // its own answer gets an empty list instead of no answer at all.
    FriendRequestsTest() {
        requestsAnswer(Value::object({{"err", 0},
                                      {"data", Value::object({{"from", Value(foundation::Array{})},
                                                              {"to", Value(foundation::Array{})}})}}));
    }
    void requestsAnswer(Value json) { answer("/getSendAndReceiveFriendRequest", std::move(json)); }
    // "from" and "to" go out exactly as given. The screen tags each entry with the key it came
    // under as its mtype, which names() reads back.
    void requestsAnswer(foundation::Array from, foundation::Array to) {
        requestsAnswer(Value::object(
            {{"err", 0},
             {"data", Value::object({{"from", Value(std::move(from))}, {"to", Value(std::move(to))}})}}));
    }
    std::shared_ptr<authInfoViewController> open() {
        screen = std::make_shared<authInfoViewController>();
        push(screen);
        return screen;
    }
    // Flattens the merged list into "nick/mtype" strings, such as "C/from", so one comparison
    // checks both the order and the list each entry came from.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& r : screen->requests())
            out.push_back(r["nick"].stringValue() + "/" + r["mtype"].stringValue());
        return out;
    }
    // Lays the table out first so freshly loaded rows have cells. The cast gives null for a cell
    // of any other class, which callers catch with ASSERT_TRUE.
    std::shared_ptr<authTableViewCell> cellAt(int row) {
        screen->authTable()->layoutIfNeeded();
        return std::dynamic_pointer_cast<authTableViewCell>(
            screen->authTable()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
    }
    std::shared_ptr<authInfoViewController> screen;
};

// C and B share 10:00; C came under "from" and goes first. A at 09:00 and D at 08:00 follow, which
// gives C, B, A, D.
TEST_F(FriendRequestsTest, NewestFirstAcrossBothListsSentBeforeReceivedOnATie) {
    requestsAnswer({request(1, "A", 0, "2016-05-01 09:00"), request(3, "C", 1, "2016-05-01 10:00")},
                   {request(2, "B", 0, "2016-05-01 10:00"), request(4, "D", 2, "2016-05-01 08:00")});
    open();
    EXPECT_EQ(names(), (std::vector<std::string>{"C/from", "B/to", "A/from", "D/to"}));
    auto received = cellAt(1);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->nameLabel->text(), "B");
    EXPECT_EQ(received->nickLabel->text(), "请求添加您为好友");
    // Row 2 is A, a sent request, whose longer text must fit its label in full.
    auto sent = cellAt(2);
    EXPECT_EQ(sent->nickLabel->text(), "请求添加对方为好友的消息已发送");
    EXPECT_LE(sent->nickLabel->sizeThatFits({0, 0}).width, sent->nickLabel->frame().width())
        << "the sent request's text is not cut";
    // The label ending at or left of the button's left edge means the two never overlap.
    EXPECT_LE(sent->nickLabel->frame().maxX(), sent->yesBtn->frame().minX());
    EXPECT_FALSE(screen->noMessageView());
}

TEST_F(FriendRequestsTest, TheButtonFollowsStateAndKind) {
    struct Case {
        Value authed;
        const char* mtype;
        std::string title;
        ui::Color background;
        ui::Color titleColour;
        bool answers;
    };
    // The fill of the answering button. The cases run in order through one cell, so each case also
    // checks that the previous state is fully undone.
    const ui::Color blue = ui::Color::rgb(30, 170, 242);
    const ui::Color white = ui::Color::white(), grey = ui::Color::gray();
    const std::vector<Case> cases = {
        {Value(0), "to", "同意", blue, white, true},
        {Value(0), "from", "申请中", ui::Color::lightGray(), white, false},
        {Value(1), "to", "已同意", ui::Color::clear(), grey, false},
        {Value("1"), "from", "已同意", ui::Color::clear(), grey, false},
        {Value(0), "to", "同意", blue, white, true},
        // Refused looks as accepted does, even straight after the blue "同意"; an unknown
        // state keeps everything.
        {Value(2), "from", "已拒绝", ui::Color::clear(), grey, false},
        {Value(9), "to", "已拒绝", ui::Color::clear(), grey, false},
    };
    authTableViewCell cell; // one cell through the table, as reuse would give it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title + "/" + c.mtype);
        // mtype is set before setAuthed because the title depends on the kind as well as the
        // state: authed 0 gives "同意" for "to" but "申请中" for "from".
        cell.mtype = c.mtype;
        // authed may come as a number or as text: Value(1) and Value("1") both give "已同意".
        cell.setAuthed(c.authed);
        EXPECT_EQ(cell.yesBtn->currentTitle(), c.title);
        EXPECT_EQ(cell.yesBtn->backgroundColor(), c.background);
        EXPECT_EQ(cell.yesBtn->currentTitleColor(), c.titleColour);
        // Only a pending received request, authed 0 with "to", leaves the button able to answer.
        EXPECT_EQ(cell.buttonAnswers(), c.answers);
    }
    // A new cell shows a refusal it was given first.
    authTableViewCell fresh;
    fresh.mtype = "to";
    // Unlike the reused cell, this one never passed through the white-titled states, so this
    // checks that a refusal sets the grey title on its own.
    fresh.setAuthed(Value(2));
    EXPECT_EQ(fresh.yesBtn->currentTitleColor(), grey);
}

TEST_F(FriendRequestsTest, AcceptingRefreshesTheFriendsAndShowsAccepted) {
    requestsAnswer({}, {request(2001, "B", 0, "1")});
    // Before it replies, the check handler swaps the list answer to authed 1. The reload that
    // follows a success therefore returns the accepted state, and it is why the list is counted
    // twice: once on opening and once after.
    answers["/checkFriendRequest"] = [this](const net::FakeHttpTransport::Request&) {
        requestsAnswer({}, {request(2001, "B", 1, "1")});
        return net::FakeHttpTransport::json(Value::object({{"err", 0}}));
    };
    open();
    auto cell = cellAt(0);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver->tap(cell->yesBtn));
    driver->settle();
    // One answer, carrying the session id and the uid with authed 1.
    EXPECT_EQ(http->bodies("/v2/checkFriendRequest"),
              std::vector<Value>{Value::object(
                  {{"ssid", "SSID-1"}, {"data", Value::object({{"uid", 2001}, {"authed", 1}})}})});
    EXPECT_EQ(toasts(*screen->view()), std::vector<std::string>{"处理成功"});
    EXPECT_EQ(friendListRefreshes, 1);
    EXPECT_EQ(http->count("/v2/getSendAndReceiveFriendRequest"), 2u);
    EXPECT_EQ(cellAt(0)->yesBtn->currentTitle(), "已同意");

    // Accepted is no button any more.
    http->clearRequests();
    driver->tap(cellAt(0)->yesBtn);
    driver->settle();
    EXPECT_EQ(http->count("/v2/checkFriendRequest"), 0u);
}

// A double tap on "同意": one answer goes out; once it is taken the row says "已同意" before the
// list comes again, and takes no tap.
TEST_F(FriendRequestsTest, ADoubleTapAnswersOnce) {
    requestsAnswer({}, {request(2001, "B", 0, "1")});
    answer("/checkFriendRequest", Value::object({{"err", 0}}));
    open();
    // Holding the check keeps the first answer in flight, so the second tap lands while it is
    // pending.
    http->hold("/v2/checkFriendRequest");
    ASSERT_TRUE(driver->tap(cellAt(0)->yesBtn));
    driver->tap(cellAt(0)->yesBtn);
    EXPECT_EQ(http->count("/v2/checkFriendRequest"), 1u);
    // The reload is held too, so the row is read after the check succeeds but before the list
    // returns; "已同意" must already be there.
    http->hold("/v2/getSendAndReceiveFriendRequest");
    // Only the check is held at this point, so index 0 releases it.
    ASSERT_TRUE(http->releaseOne(0));
    driver->settle();
    EXPECT_TRUE(http->isHolding("/v2/getSendAndReceiveFriendRequest")) << "the list comes again later";
    EXPECT_EQ(cellAt(0)->yesBtn->currentTitle(), "已同意");
    driver->tap(cellAt(0)->yesBtn);
    EXPECT_EQ(http->count("/v2/checkFriendRequest"), 1u);

    // A failed answer lets the user try again.
    http->release();
    driver->settle();
    requestsAnswer({}, {request(2002, "C", 0, "2")});
    // Loads a new pending request, C, by calling the load directly instead of reopening the
    // screen.
    screen->sendRequestOfLoadData();
    driver->settle();
    answer("/checkFriendRequest", Value::object({{"err", 3}}));
    ASSERT_TRUE(driver->tap(cellAt(0)->yesBtn));
    driver->settle();
    ASSERT_TRUE(driver->tap(cellAt(0)->yesBtn));
    driver->settle();
    // Three in all: one from the first part and two for C. The second tap on C goes out because
    // the err 3 answer left the button able to answer again.
    EXPECT_EQ(http->count("/v2/checkFriendRequest"), 3u);
}

TEST_F(FriendRequestsTest, AnsweringFailuresAreReported) {
    requestsAnswer({}, {request(2001, "B", 0, "1")});
    open();
    answer("/checkFriendRequest", Value::object({{"err", 2}}));
    // Calls the answering method directly with authed 1, the value a tap sends, so no cell tap is
    // involved.
    screen->authYesForIndexPath(ui::IndexPath::forRow(0, 0), 1);
    driver->settle();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "请求帐号不存在");
    driver->pressAlertButton("确定");

    answer("/checkFriendRequest", Value::object({{"err", 3}}));
    screen->authYesForIndexPath(ui::IndexPath::forRow(0, 0), 1);
    driver->settle();
    // Unlike err 2, which raises an alert, err 3 is reported as a toast on the screen's view.
    EXPECT_EQ(toasts(*screen->view()), std::vector<std::string>{"连接服务器失败，请重试"});
    // Moving the clock on before the offline case keeps the earlier toast out of that case's
    // expectations.
    driver->advance(3);

    http->clearRequests();
    // 0 is the offline status: the answer is never sent, and the toast goes to the window instead
    // of the screen's view.
    user->connection().networkStatus = 0;
    screen->authYesForIndexPath(ui::IndexPath::forRow(0, 0), 1);
    EXPECT_TRUE(http->requests().empty());
    EXPECT_EQ(windowToasts(), std::vector<std::string>{"无法连接到服务器"});
    // No failure path, the alert, the toast or offline, refreshes the friend list.
    EXPECT_EQ(friendListRefreshes, 0);
}

TEST_F(FriendRequestsTest, TheEmptyStateComesWithAnEmptyAnswerAndGoesOnAppearing) {
    // Both an error answer, err 5, and a success with two empty arrays must lead to the same empty
    // state.
    for (const Value& empty :
         {Value::object({{"err", 5}}),
          Value::object({{"err", 0},
                         {"data", Value::object({{"from", Value(foundation::Array{})},
                                                 {"to", Value(foundation::Array{})}})}})}) {
        SCOPED_TRACE(empty.describe());
        requestsAnswer(empty);
        open();
        ASSERT_TRUE(screen->noMessageView());
        // x 79.5 is (320 − 161) / 2, which centres the 161-point square across a 320-point width.
        EXPECT_EQ(screen->noMessageView()->frame(), (ui::Rect{79.5, 38.5, 161, 161}));
        EXPECT_EQ(screen->noMessageLable()->text(), "快去添加好友吧");
        EXPECT_EQ(screen->noMessageView()->superview(), screen->authTable().get());

        // Pushing another screen and popping it makes this screen appear again, and the empty
        // state must go on that appearance.
        push(std::make_shared<ui::ViewController>());
        stack->popViewController(false);
        driver->settle();
        EXPECT_FALSE(screen->noMessageView());
        EXPECT_FALSE(driver->exists("'快去添加好友吧'"));
        // Returning to the root lets the next iteration's open() push onto a clean stack.
        stack->popToRootViewController(false);
        driver->settle();
    }
}

// Offline, no request is made and no empty state is shown, only the toast.
TEST_F(FriendRequestsTest, OpeningOfflineSaysSoWithoutTheEmptyState) {
    user->connection().networkStatus = 0;
    open();
    EXPECT_TRUE(http->requests().empty());
    EXPECT_EQ(toasts(*screen->view()), std::vector<std::string>{"无法连接到服务器"});
    EXPECT_FALSE(screen->noMessageView());
}

TEST_F(FriendRequestsTest, APullLoadsAgainTwoSecondsLater) {
    open();
    http->clearRequests();
    ASSERT_TRUE(driver->pullDown(screen->authTable()));
    // At 1.9 seconds the pull has still sent nothing; the reload goes out only once 2 seconds have
    // passed.
    driver->advance(1.9);
    EXPECT_EQ(http->count("/v2/getSendAndReceiveFriendRequest"), 0u);
    driver->advance(0.1);
    driver->settle();
    EXPECT_EQ(http->count("/v2/getSendAndReceiveFriendRequest"), 1u);
    EXPECT_FALSE(screen->authTable()->headerRefresh()->isRefreshing());
    // The wait view has to be either off screen or hiding once the reload is done.
    EXPECT_FALSE(screen->waitView()->superview() && !screen->waitView()->isHiding());
}

} // namespace
} // namespace person_test
