// The post detail page: its loading sequence, praise, deleting, opening persons, the comment
// cursor and sending a comment through the input bar.

#include "circle/HcCustomKeyboard.h"
#include "circle/WFReplyBody.h"
#include "circle_pages_fixture.h"
#include "common/session/Notifications.h"
#include "platform/crypto/Crypto.h"
#include "platform/ui/Button.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TextView.h"

namespace circle_pages_test {
namespace {

// The praise list's answer; a uid may come as a number or as a text.
Value praisers(std::vector<std::pair<Value, std::string>> people, int postId = 12) {
    // Builds each praiser with the fixed xm and the given uid and nick, and sets rateCnt to the
    // number of people, so an empty call answers a post with no praise at all.
    Value list = Value::array({});
    for (const auto& [uid, nick] : people)
        list.append(Value::object({{"uid", uid}, {"xm", "某某"}, {"nick", nick}}));
    return circleAnswer(
        0, Value::object({{"list", Value::array({Value::object({{"postId", postId},
                                                                {"rateCnt", static_cast<int>(people.size())},
                                                                {"list", list}})})}}));
}

// Every comment comes from uid 10103 with content "comment <id>"; the minute is 10 + id % 50, so
// id 20 gives minute 30 and ids up to 49 stay valid.
Value commentPage(std::vector<std::int64_t> ids, int postId = 12) {
    Value list = Value::array({});
    for (auto id : ids)
        list.append(Value::object({{"id", id},
                                   {"uid", 10103},
                                   {"xm", "王芳"},
                                   {"nick", "芳芳"},
                                   {"content", "comment " + std::to_string(id)},
                                   {"sendTime", "2026-03-10 09:" + std::to_string(10 + id % 50) + ":00"}}));
    return circleAnswer(
        0, Value::object({{"list", Value::array({Value::object({{"postId", postId}, {"list", list}})})}}));
}

// Every post opened here gets an empty praise list and an empty comment page unless a test sets
// another answer. The observers record each notice in arrival order: the kUpdataDatasource one as
// "notiType notiId" (for example "praise 12"), and kUpdateDatasource and "updatePersonData" by
// their names alone.
class DetailPageTest : public CirclePagesTest {
protected:
    DetailPageTest() {
        // The default postId of 12 matches post()'s default id, so these answers belong to the
        // page opened by open().
        answers[kPraiseListPath] = praisers({});
        answers[kCommentsPath] = commentPage({});
        foundation::NotificationCenter::defaultCenter().addObserver(
            observer, Notifications::kUpdataDatasource, [this](const foundation::Notification& n) {
                notices.push_back(n.userInfo["notiType"].stringValue() + " " +
                                  n.userInfo["notiId"].stringValue());
            });
        for (const char* name : {Notifications::kUpdateDatasource, "updatePersonData"})
            foundation::NotificationCenter::defaultCenter().addObserver(
                observer, name, [this](const foundation::Notification& n) { notices.push_back(n.name); });
    }

    // The defaults give post 12 by poster 10102, which is not the signed-in user; tests that need
    // their own post pass the user's uid as the poster.
    static WFMessageBody post(std::string postId = "12", std::string poster = "10102") {
        WFMessageBody body;
        body.postId = std::move(postId);
        body.posterUid = std::move(poster);
        body.posterNick = "静静";
        body.posterContent = "运动会";
        body.posterTime = "2026-03-09 10:00:00";
        body.postRange = "1,2";
        body.isSuccess = "1";
        return body;
    }

    // The measured row is shared with the page, so the tests read the page's changes through row.
    // row and opened always refer to the page opened last, which replyIds, bar and send rely on.
    std::shared_ptr<DetailViewController> open(const WFMessageBody& body = post()) {
        row = LoadDataModel::measuredRow(body);
        auto page = DetailViewController::create();
        page->setShuoshuo(row);
        push(page);
        opened = page;
        return page;
    }
    std::vector<std::string> replyIds() const {
        std::vector<std::string> ids;
        // Ids come in display order, newest first, because a sent comment is put at the front.
        for (const auto& reply : *row->messageBody().posterReplies)
            ids.push_back(reply.replyid);
        return ids;
    }
    // Returns the afterId of the nth comment request, or a null Value if fewer than n + 1 were
    // sent, so a missing request never equals a number.
    Value afterIdSent(std::size_t n) const {
        const auto bodies = http->bodies(kCommentsPath);
        return n < bodies.size() ? bodies[n]["data"]["list"][0]["afterId"] : Value();
    }
    // The input bar of the page opened last.
    std::shared_ptr<HcCustomKeyboard> bar() const { return opened->inputBar(); }
    // Types the text into the bar and presses "评论" with the keyboard up.
    void send(const std::string& text) {
        // The text view is tapped first so the keyboard is up and the paste goes into it before
        // "评论" is pressed.
        ASSERT_TRUE(driver->tap(std::static_pointer_cast<ui::View>(bar()->mTextView)));
        driver->settle();
        ASSERT_TRUE(driver->paste(text));
        ASSERT_TRUE(driver->tap(std::static_pointer_cast<ui::View>(bar()->mTalkBtn)));
        settle();
    }
    // Returns -1 when the query fails or gives no row, so a broken table never looks like a count
    // of 0.
    std::int64_t cached(const char* sql) const {
        auto rows = user->db->query(sql);
        return rows && !rows->empty() ? (*rows)[0]["n"].integerValue() : -1;
    }

    std::shared_ptr<YMTextData> row;
    std::shared_ptr<DetailViewController> opened;
    // The int is used only as the token the observers are registered under.
    std::shared_ptr<int> observer = std::make_shared<int>(0);
    std::vector<std::string> notices;
};

TEST_F(DetailPageTest, OpenedOfflineAsksNothingAndStaysEmpty) {
    // The page is opened after going offline, so the load never starts: no request, no HUD, and no
    // row, not even the post's own row.
    offline();
    auto page = open();
    EXPECT_TRUE(http->bodies(kPraiseListPath).empty());
    EXPECT_FALSE(driver->exists("ProgressHUD"));
    EXPECT_EQ(page->mainTable()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(page->title(), "详情");
}

TEST_F(DetailPageTest, PraiseListAnswers) {
    struct Case {
        const char* name;
        Value answer;
        const char* alertTitle; // "" none
        int rows;
        bool commentsAsked;
    };
    // Codes 1 and 2 show titled alerts, and any other refusal stays silent. A success with an
    // empty list or with no data still shows the post's single row and goes on to fetch the
    // comments. A null answer stands for a transport failure and gives nothing.
    const Case cases[] = {
        {"refused", circleAnswer(1), "暂无权限", 0, false},
        {"no such user", circleAnswer(2), "用户不存在", 0, false},
        {"other refusal", circleAnswer(9), "", 0, false},
        {"no element", circleAnswer(0, Value::object({{"list", Value::array({})}})), "", 1, true},
        {"no data", circleAnswer(0), "", 1, true},
        {"transport failure", Value(), "", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answers[kPraiseListPath] = c.answer;
        // Clearing the requests makes commentsAsked reflect only this round's page.
        http->clearRequests();
        auto page = open();
        EXPECT_FALSE(driver->exists("ProgressHUD"));
        EXPECT_EQ(page->mainTable()->numberOfRowsInSection(0), c.rows);
        EXPECT_EQ(!http->bodies(kCommentsPath).empty(), c.commentsAsked);
        auto shown = alert();
        EXPECT_EQ(shown ? shown->title() : "", c.alertTitle);
        if (shown) driver->pressAlertButton("确定");
        EXPECT_FALSE(row->messageBody().isFavour);
        // Returning to the root makes each case open a fresh page with no leftover alert.
        stack->popToRootViewController(false);
        settle();
    }
    // The post id goes as a number.
    EXPECT_EQ(http->bodies(kPraiseListPath).back()["data"]["list"][0]["postId"], Value(12));
}

TEST_F(DetailPageTest, ThePraiseLineKeepsEveryNamedPraiserPastOneWithoutAName) {
    // Uid 13 has an empty nick, and the two 小明妈妈 entries have different uids.
    answers[kPraiseListPath] =
        praisers({{7, "洋洋爸爸"}, {14, "小明妈妈"}, {15, "小明妈妈"}, {13, ""}, {10102, "静静"}});
    open();
    EXPECT_EQ(row->showFavour, "洋洋爸爸、小明妈妈、小明妈妈、静静");
    // Each name opens its own praiser.
    EXPECT_EQ(row->favourUidArray, (std::vector<std::string>{"7", "14", "15", "10102"}));
    // The body keeps all five uids, including the one without a name, while the row's
    // favourUidArray stays aligned with the names shown.
    EXPECT_EQ(*row->messageBody().favourUidArray, (std::vector<std::string>{"7", "14", "15", "13", "10102"}));
}

TEST_F(DetailPageTest, WithdrawingPraiseRemovesOnlyTheOwnEntry) {
    // Another praiser shares the user's nickname; the own id (10101) comes with leading zeros.
    answers[kPraiseListPath] = praisers({{7, "洋洋爸爸"}, {Value("0010101"), "洋洋爸爸"}, {8, "李雷"}});
    auto page = open();
    ASSERT_TRUE(row->messageBody().isFavour);

    answers[kPraisePath] = circleAnswer(0, Value::object({{"status", 0}, {"postId", 12}}));
    // Status 0 in the answer withdraws the praise. Only the entry with the own uid goes, not the
    // other 洋洋爸爸 whose uid is 7.
    page->addPraise();
    settle();
    EXPECT_FALSE(row->messageBody().isFavour);
    EXPECT_EQ(*row->messageBody().posterFavour, (std::vector<std::string>{"洋洋爸爸", "李雷"}));
    EXPECT_EQ(*row->messageBody().favourUidArray, (std::vector<std::string>{"7", "8"}));
    EXPECT_EQ(notices, std::vector<std::string>{"praise 12"});

    // Status 1 praises again and appends the own uid at the end. The request sends "true" as text
    // because the post was not praised when it was sent.
    answers[kPraisePath] = circleAnswer(0, Value::object({{"status", 1}, {"postId", 12}}));
    page->addPraise();
    settle();
    EXPECT_TRUE(row->messageBody().isFavour);
    EXPECT_EQ(*row->messageBody().favourUidArray, (std::vector<std::string>{"7", "8", "10101"}));
    EXPECT_EQ(http->bodies(kPraisePath).back()["data"]["status"], Value("true"));

    // Offline: a toast and nothing asked.
    offline();
    // Offline, the toast goes to the window, and the praise request count stays at the two sent
    // above.
    page->addPraise();
    EXPECT_EQ(toasts(*window), std::vector<std::string>{"无法连接到服务器"});
    EXPECT_EQ(http->bodies(kPraisePath).size(), 2u);
}

TEST_F(DetailPageTest, PraiseOfAGonePostClosesThePage) {
    auto page = open();
    // Code 5 keeps the page on top until the alert is dismissed; only then is kUpdateDatasource
    // posted and the page popped.
    answers[kPraisePath] = circleAnswer(5);
    page->addPraise();
    settle();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), "没有权限");
    EXPECT_EQ(stack->topViewController(), page);
    driver->pressAlertButton("知道了");
    settle();
    EXPECT_EQ(notices, std::vector<std::string>{Notifications::kUpdateDatasource});
    EXPECT_NE(stack->topViewController(), page);

    // Answered after the user went back: the other pages still hear of it, nothing else closes.
    notices.clear();
    page = open();
    // The answer is held until the page is popped and every reference to it is dropped. The alert
    // still appears and the notice is still posted, but the root stays on top.
    http->hold(kPraisePath);
    page->addPraise();
    settle();
    stack->popViewController(false);
    page.reset();
    opened.reset();
    settle();
    const auto root = stack->topViewController();
    http->release();
    settle();
    ASSERT_TRUE(alert());
    driver->pressAlertButton("知道了");
    settle();
    EXPECT_EQ(notices, std::vector<std::string>{Notifications::kUpdateDatasource});
    EXPECT_EQ(stack->topViewController(), root);
}

TEST_F(DetailPageTest, DeleteAfterConfirmation) {
    // A personal blog row for post 12 is cached so that deleting can be seen to remove it.
    CircleCache::current().storePersonPost(personItem(12, "2026-03-09 10:00:00"));
    for (int err : {1, 0}) {
        SCOPED_TRACE(err);
        answers[kDeletePath] = circleAnswer(err);
        notices.clear();
        // The post is the user's own, made with the user's uid as poster.
        auto page = open(post("12", user->identity().uid));
        page->deleteAction();
        ASSERT_TRUE(alert());
        EXPECT_EQ(alert()->title(), "确认删除吗？");
        driver->pressAlertButton("确定");
        settle();
        EXPECT_EQ(http->bodies(kDeletePath).back()["data"]["postId"], Value("12"));
        // Code 1 leaves the page, the cache and the notices untouched. Code 0 pops the page, posts
        // "updatePersonData" before "delete 12", empties the cache and shows a toast. Unlike the
        // praise request, the postId goes as the text "12".
        if (err != 0) {
            EXPECT_EQ(stack->topViewController(), page);
            EXPECT_TRUE(notices.empty());
            EXPECT_EQ(cached("SELECT count(*) AS n FROM personalBlog"), 1);
            stack->popToRootViewController(false);
            settle();
        } else {
            EXPECT_NE(stack->topViewController(), page);
            EXPECT_EQ(notices, (std::vector<std::string>{"updatePersonData", "delete 12"}));
            EXPECT_EQ(cached("SELECT count(*) AS n FROM personalBlog"), 0);
            EXPECT_EQ(toasts(*window), std::vector<std::string>{"动态删除成功"});
        }
    }
    // Cancel sends nothing.
    const auto sent = http->bodies(kDeletePath).size();
    // A different post id is used, and cancelling leaves the request count as it was.
    auto page = open(post("13", user->identity().uid));
    page->deleteAction();
    driver->pressAlertButton("取消");
    settle();
    EXPECT_EQ(http->bodies(kDeletePath).size(), sent);
}

TEST_F(DetailPageTest, NameTapsOpenThePersonOnlyOnline) {
    // An online name tap opens the person card for that uid. After going offline the same tap
    // records no screen call at all.
    auto page = open();
    page->clickedUserName("10103", nullptr);
    EXPECT_EQ(screens->last(), "personCard(10103)");
    screens->clear();
    offline();
    page->clickedUserName("10103", nullptr);
    EXPECT_TRUE(screens->calls().empty());
}

TEST_F(DetailPageTest, CommentCursor) {
    // The post came with two older lines (ids 3 and 4).
    auto body = post();
    // Ids 4 and 3 come with the post; they are older than anything the first comment page answers.
    body.posterReplies->push_back({"老王", "10104", "4", "", "旧的"});
    body.posterReplies->push_back({"老王", "10104", "3", "", "更旧的"});
    body.repliesUidArray->assign({"10104", "10104"});
    answers[kCommentsPath] = commentPage({20, 19});
    auto page = open(body);
    // The first request asks from afterId 0, which means the newest page.
    EXPECT_EQ(afterIdSent(0), Value(0));
    // The newest page replaces the lines; the cursor is the oldest answered, not a brought line.
    EXPECT_EQ(replyIds(), (std::vector<std::string>{"20", "19"}));
    EXPECT_EQ(page->currentLastAfterID(), "19");
    EXPECT_EQ(cached("SELECT count(*) AS n FROM PingLunList"), 2);

    // A pull-up asks for older comments after 2 s and appends them.
    answers[kCommentsPath] = commentPage({18});
    // The pull-up waits 2 s before asking, so settling for 2.5 s lets the request go out and its
    // answer arrive.
    ASSERT_TRUE(driver->pullUp(page->mainTable()));
    settle(2.5);
    EXPECT_EQ(afterIdSent(1), Value(19));
    EXPECT_EQ(replyIds(), (std::vector<std::string>{"20", "19", "18"}));

    // Nothing older: the same cursor again, nothing appended.
    answers[kCommentsPath] = commentPage({});
    // An empty answer does not move the cursor, so both of these requests repeat afterId 18 and
    // append nothing.
    page->getPingLunList();
    settle();
    page->getPingLunList();
    settle();
    EXPECT_EQ(afterIdSent(2), Value(18));
    EXPECT_EQ(afterIdSent(3), Value(18));
    EXPECT_EQ(replyIds(), (std::vector<std::string>{"20", "19", "18"}));
}

TEST_F(DetailPageTest, APullUpDuringAFetchEndsItsFooter) {
    answers[kCommentsPath] = commentPage({20});
    auto page = open();
    const auto asked = http->bodies(kCommentsPath).size();
    // Hold the next answer back: the fake answers on the loop, so start the fetch and pull
    // before running it.
    answers[kCommentsPath] = commentPage({19});
    // The fake answers on the loop, so the fetch is still running when the pull-up comes.
    page->getPingLunList();
    ASSERT_TRUE(page->isFetchingComments());
    ASSERT_TRUE(driver->pullUp(page->mainTable()));
    // The footer ends at once instead of starting a second fetch. After settling for 3 s, which is
    // longer than the pull's 2 s delay, only the running fetch's request has been sent.
    EXPECT_FALSE(page->mainTable()->footerRefresh()->isRefreshing());
    settle(3);
    EXPECT_EQ(http->bodies(kCommentsPath).size(), asked + 1);
    EXPECT_EQ(replyIds(), (std::vector<std::string>{"20", "19"}));
}

TEST_F(DetailPageTest, OnePageHasOneInputBar) {
    auto page = open();
    // A second comment fetch must not add another bar, so a single TextView remains.
    page->getPingLunList();
    settle();
    EXPECT_EQ(driver->findAll("TextView").size(), 1u);
    EXPECT_EQ(bar()->mBackView->superview(), page->view().get());
    // The bar rests at the bottom.
    EXPECT_EQ(bar()->mBackView->frame(), ui::Rect(0, 518, 320, 50));
}

TEST_F(DetailPageTest, APageBackOnTopSendsForItsOwnPostThroughItsOwnBar) {
    answers[kCommentPath] = circleAnswer(
        0, Value::object({{"commentId", 31}, {"postId", 12}, {"sendTime", "2026-03-10 12:00:00"}}));
    auto first = open(post("12"));
    const auto firstRow = row;
    // A second post's page over it, its own bar typed into and left; then back.
    auto second = open(post("13"));
    ASSERT_TRUE(second->inputBar());
    ASSERT_TRUE(driver->tap(std::static_pointer_cast<ui::View>(second->inputBar()->mTextView)));
    driver->settle();
    ASSERT_TRUE(driver->type("不发"));
    // The keyboard is the second page's: the first page's bar stays where it rests.
    EXPECT_FALSE(first->inputBar()->isTop);
    EXPECT_FALSE(first->inputBar()->mHiddeView);
    EXPECT_EQ(first->inputBar()->mBackView->frame(), ui::Rect(0, 518, 320, 50));
    stack->popViewController(false);
    second.reset();
    settle();

    // opened is pointed back at the first page so that send and bar() use that page's bar.
    opened = first;
    send("第一条的评论");
    const auto sent = http->bodies(kCommentPath);
    ASSERT_EQ(sent.size(), 1u);
    // The comment goes to post 12, and on success the bar is cleared, the keyboard hides, the bar
    // returns to rest and the line is added at the front of the first row.
    EXPECT_EQ(sent[0]["data"]["postId"], Value(12));
    EXPECT_EQ(sent[0]["data"]["content"], Value("第一条的评论"));
    EXPECT_EQ(first->inputBar()->mTextView->text(), "");
    EXPECT_FALSE(driver->keyboardVisible());
    EXPECT_EQ(first->inputBar()->mBackView->frame(), ui::Rect(0, 518, 320, 50));
    EXPECT_EQ(firstRow->messageBody().posterReplies->front().replyInfo, "第一条的评论");
}

TEST_F(DetailPageTest, SendingAComment) {
    struct Case {
        const char* name;
        Value answer;
        std::string typed;
        bool sent;
        const char* toast;     // over the page
        const char* alertText; // title or message
        bool textBack;         // the typed text is in the bar again
        bool lineAdded;
        bool closes;
    };
    // A stored comment is answered with a commentId, which becomes the new line's id.
    const Value stored = circleAnswer(
        0, Value::object({{"commentId", 31}, {"postId", 12}, {"sendTime", "2026-03-10 12:00:00"}}));
    // Trailing whitespace is trimmed before sending, and whitespace-only text is never sent. A
    // missing commentId alerts "评论失败"; codes 90 and 7 and a transport failure stay silent. In each
    // of those cases the typed text goes back into the bar. Codes 1 and 2 alert and close the
    // page.
    const Case cases[] = {
        {"stored", stored, "加油！\n", true, "评论成功", "", false, true, false},
        {"blank", stored, "  \n ", false, "评论内容不为空", "", false, false, false},
        {"no comment id", circleAnswer(0, Value::object({{"postId", 12}})), "好", true, "", "评论失败", true,
         false, false},
        {"refused: too many a minute, too long", circleAnswer(90), "好", true, "", "", true, false, false},
        {"other refusal", circleAnswer(7), "好", true, "", "", true, false, false},
        {"transport failure", Value(), "好", true, "", "", true, false, false},
        {"not visible", circleAnswer(1), "好", true, "", "没有权限", false, false, true},
        {"gone", circleAnswer(2), "好", true, "", "原文不存在", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The personal blog row is stored again each round because the closing cases delete it.
        CircleCache::current().storePersonPost(personItem(12, "2026-03-09 10:00:00"));
        answers[kCommentsPath] = commentPage({20});
        answers[kCommentPath] = c.answer;
        notices.clear();
        http->clearRequests();
        auto page = open();
        send(c.typed);
        EXPECT_EQ(http->bodies(kCommentPath).size(), c.sent ? 1u : 0u);
        const auto overPage = toasts(*page->view());
        // Only toasts over the page count here; the last one is compared.
        EXPECT_EQ(overPage.empty() ? "" : overPage.back(), c.toast);
        auto shown = alert();
        // Title and message are joined, so a case matches whichever of the two holds the text.
        EXPECT_EQ(shown ? shown->title() + shown->message() : "", c.alertText);
        EXPECT_EQ(bar()->mTextView->text(), c.textBack ? c.typed : "");
        EXPECT_EQ(replyIds().front(), c.lineAdded ? "31" : "20");
        if (c.lineAdded) {
            EXPECT_EQ(row->messageBody().posterReplies->front().replyInfo, "加油！");
            EXPECT_EQ(notices, std::vector<std::string>{"reply 12"});
            // A stored comment resets the cursor to empty, so the next fetch starts from the
            // newest page again.
            EXPECT_EQ(page->currentLastAfterID(), "");
            EXPECT_EQ(cached("SELECT count(*) AS n FROM PingLunList WHERE pinglunId = 31"), 1);
        }
        // The first button dismisses the alert, which is what lets the closing cases pop the page.
        if (shown) driver->pressAlertButton(0);
        settle();
        if (c.closes) {
            EXPECT_NE(stack->topViewController(), page);
            EXPECT_EQ(notices, std::vector<std::string>{"delete 12"});
            EXPECT_EQ(cached("SELECT count(*) AS n FROM personalBlog"), 0);
        }
        bar()->mTextView->setText("");
        stack->popToRootViewController(false);
        settle();
    }
}

// The content is the trimmed text, but the hash covers the typed text, newline included, followed
// by the stamp.
TEST_F(DetailPageTest, TheContentIsTrimmedButTheHashIsOfTheTypedText) {
    answers[kCommentPath] =
        circleAnswer(0, Value::object({{"commentId", 31}, {"postId", 12}, {"sendTime", "t"}}));
    open();
    send("加油！\n");
    const Value data = http->bodies(kCommentPath).at(0)["data"];
    EXPECT_EQ(data["content"], Value("加油！"));
    EXPECT_EQ(data["postId"], Value(12));
    // 10 March 12:00:00.000 in the pattern with minutes in the month's place.
    EXPECT_EQ(DetailViewController::stringFromDate(), "20260010120000000");
    // The stamp is the 17 digits from stringFromDate appended with no separator.
    EXPECT_EQ(data["hash"], Value(crypto::md5Hex("加油！\n20260010120000000")));
}

TEST_F(DetailPageTest, SendingOfflineShowsTheToastAndKeepsNothing) {
    auto page = open();
    // The page loads online first; only the send happens offline, so no comment request exists and
    // the toast goes to the window.
    offline();
    send("好");
    EXPECT_TRUE(http->bodies(kCommentPath).empty());
    EXPECT_EQ(toasts(*window), std::vector<std::string>{"无法连接到服务器"});
}

TEST_F(DetailPageTest, LongPressCopiesTheCommentText) {
    answers[kCommentsPath] = commentPage({22, 21, 20});
    auto page = open();
    // Index 2 is the third line in display order (22, 21, 20), so the text of comment 20 is
    // copied.
    page->longClickRichText(std::nullopt, 2);
    EXPECT_EQ(ui::Pasteboard::general().string(), std::optional<std::string>("comment 20"));
}

} // namespace
} // namespace circle_pages_test
