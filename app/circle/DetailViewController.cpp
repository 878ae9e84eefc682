/*
 * Shows one circle post on its own page as the single row of a table, and keeps that post's praise
 * list and comments in step with the server. Each appearance fetches the praise list; its answer
 * rebuilds the praisers and chains the first comment fetch, whose answer builds the input bar and
 * reloads the table. The post's YMTextData (m_shuoshuo) is the shared state: every answer edits
 * its message body, clears its cached attributed data and recomputes a height before setRow and
 * reloadData show it. Sent comments, praises and deletions also update the local circle cache and
 * post notifications for the other pages.
 */
#include "circle/DetailViewController.h"

#include "circle/CircleReach.h"
#include "circle/FavourBody.h"
#include "circle/LoadMessageModel.h"
#include "circle/PostNoticeInfo.h"
#include "circle/YMButton.h"
#include "circle/YMTableViewCell.h"
#include "circle/YMTextData.h"
#include "common/navigation/Screens.h"
#include "common/requests/CommentBlogRequest.h"
#include "common/requests/DeleBlogRequest.h"
#include "common/requests/GetMoreCommentRequest.h"
#include "common/requests/GetMorePraiseCommentRequest.h"
#include "common/session/CurrentUser.h"
#include "common/session/Notifications.h"
#include "common/storage/CircleCache.h"
#include "common/widgets/BlockAlerts.h"
#include "common/widgets/TextHelpers.h"
#include "common/widgets/Toast.h"
#include "platform/core/Log.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"

#include <algorithm>

namespace school {

using foundation::format;
using foundation::Value;

namespace {

// Toast text used when the circle cannot be reached.
constexpr const char* kDetailOffline = "无法连接到服务器";

} // namespace

DetailViewController::DetailViewController() = default;

DetailViewController::~DetailViewController() {
    // Pending transfers and timers are cancelled so none of their answers reaches a destroyed
    // page.
    for (auto& transfer : m_transfers)
        transfer.cancel();
    for (auto& timer : m_timers)
        timer.cancel();
}

std::shared_ptr<DetailViewController> DetailViewController::self() {
    return sharedAs<DetailViewController>();
}

void DetailViewController::setShuoshuo(std::shared_ptr<YMTextData> shuoshuo) {
    m_shuoshuo = std::move(shuoshuo);
}

std::string DetailViewController::postIdText() const {
    return m_shuoshuo ? m_shuoshuo->messageBody().postId : std::string();
}

// Sums the post's measured parts and fixed margins; the extra 8 comes only with praisers. Example:
// replies 50, pictures 80, text 40, praise 20 give 50 + 60 + 80 + 20 + 40 + 30 + 20 + 8 = 308.
float DetailViewController::rowHeight(const YMTextData& row) {
    return row.replyHeight + 60.0f + row.showImageHeight + 20.0f + row.unFoldShuoHeight + 30.0f +
           row.favourHeight + (row.favourHeight != 0.0f ? 8.0f : 0.0f);
}

std::string DetailViewController::stringFromDate() {
    // The current date as a digit string in this pattern; its only use is to vary the comment
    // hash.
    return foundation::formatCurrentDate("yyyymmddHHmmssSSS");
}

std::string DetailViewController::commentHash(const std::string& typed) {
    // Hashes the raw typed text, before trimming, plus the time, so the same text sent twice gets
    // different hashes.
    return crypto::md5Hex(typed + stringFromDate());
}

// --- Setting up and loading

void DetailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("详情");
    // Starts with no row, no seeded ids and an empty cursor, so the first comment answer replaces
    // the post's replies.
    m_rows.clear();
    m_postIdArray.clear();
    m_currentLastAfterID.clear();
    setAutomaticallyAdjustsScrollViewInsets(false);

    const ui::Size screen = ui::Screen::main().size();
    const double top = 44 + 20;
    // The table fills the space between a 64-point top and a 49-point bottom; on a 667-point
    // screen it is 554 tall.
    m_table = std::make_shared<ui::TableView>(ui::Rect{0, top, screen.width, screen.height - top - 49});
    m_table->setBackgroundColor(ui::Color::clear());
    m_table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_table->setShowsHorizontalScrollIndicator(false);
    m_table->setTableFooterView(ui::View::create());
    m_table->setDataSource(self());
    m_table->setDelegate(self());
    view()->addSubview(m_table);

    std::weak_ptr<DetailViewController> weak = self();
    // Pulling the footer loads older comments; only a weak pointer is held, so the table does not
    // keep the page.
    m_table->addFooterRefresh([weak] {
        if (auto page = weak.lock()) page->footerRereshing();
    });

    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    // Taps still reach the table; this recognizer only dismisses the keyboard.
    tap->setCancelsTouchesInView(false);
    tap->addTarget(weak, [weak](ui::GestureRecognizer&) {
        if (auto page = weak.lock()) page->TextViewHide();
    });
    view()->addGestureRecognizer(tap);
}

void DetailViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Offline, nothing is fetched and no HUD is shown.
    if (!circleCanReach()) return;
    // The praise fetch is asynchronous, so the HUD shown next is up before its answer; whichever
    // answer ends the chain hides it.
    getZanList();
    waitViewShow();
}

void DetailViewController::waitViewShow() {
    // A HUD over the whole view with a 40% black tint.
    m_hud = std::make_shared<ui::ProgressHUD>(view()->bounds());
    view()->addSubview(m_hud);
    m_hud->setColor(ui::Color::white(0.0, 0.4));
    m_hud->setLabelText("加载中...");
    m_hud->show(true);
}

void DetailViewController::waitViewHide() {
    if (m_hud) m_hud->hide(true);
}

void DetailViewController::getZanList() {
    if (!circleCanReach() || !m_shuoshuo) {
        waitViewHide();
        return;
    }
    GetMorePraiseCommentRequest request;
    request.ssid = currentUser()->ssid();
    // The post id goes as a number made from its text.
    request.postIds.push_back(numberWithString(Value(postIdText())));
    core::Log::line(format("----%@", request.body()));
    m_transfers.push_back(send(request, net::weakCompletion(self(), [](DetailViewController& page,
                                                                       const net::HttpResponse& response) {
                                   page.praiseListAnswered(response);
                               })));
}

void DetailViewController::praiseListAnswered(const net::HttpResponse& response) {
    if (!response.ok()) {
        core::Log::line(format("请求赞列表 Error: %@", response.error));
        waitViewHide();
        return;
    }
    const auto answer = GetMorePraiseCommentRequest::read(response.json);
    if (!answer) {
        core::Log::line(format("请求赞列表 Error: %@", answer.error().message));
        waitViewHide();
        return;
    }
    const int err = answer->code.err;
    // Codes 1 and 2 get an alert with this page as delegate; its button handler acts only on the
    // delete alert's tag.
    if (err == 1 || err == 2) {
        auto alert =
            std::make_shared<ui::AlertView>(err == 1 ? "暂无权限" : "用户不存在", "", self(), "确定");
        alert->show();
        waitViewHide();
        return;
    }
    // Other nonzero codes end quietly, and the comments are not fetched.
    if (err != 0) {
        waitViewHide();
        return;
    }
    WFMessageBody& body = m_shuoshuo->messageBody();
    // Praisers are rebuilt from scratch: the lists are emptied and own praise is false until the
    // answer lists the user.
    body.posterFavour->clear();
    body.favourUidArray->clear();
    body.posterFavourInfo->clear();
    body.isFavour = false;
    // An answer without an element has no praisers.
    if (!answer->entries.empty()) {
        const auto& entry = answer->entries.front();
        // The user's uid is compared numerically with each praiser's uid; a match marks own
        // praise. Each praiser gets the entry's rateCnt as text.
        const std::int64_t own = foundation::integerValueOfText(currentUser()->identity().uid);
        for (const Value& p : entry.list.items()) {
            const std::string uid = p["uid"].stringValue();
            body.addPraiser(
                {p["nick"].stringValue(), uid, p["xm"].stringValue(), entry.rateCnt.stringValue()},
                foundation::integerValueOfText(uid) == own);
        }
    }
    m_shuoshuo->setMessageBody(body);
    // The cached praise text is cleared so the height is measured from the new body, at the page's
    // width.
    m_shuoshuo->attributedDataFavour.clear();
    m_shuoshuo->favourHeight =
        m_shuoshuo->calculateFavourHeightWithWidth(static_cast<float>(view()->frame().width()));
    setRow();
    // Comments are fetched only after a good praise answer; the HUD stays up until their answer.
    getPingLunList();
}

void DetailViewController::setRow() {
    // The table has exactly one row, the post.
    m_rows.assign(1, m_shuoshuo);
}

// --- Comments

void DetailViewController::getPingLunList() {
    if (!circleCanReach() || !m_shuoshuo) {
        waitViewHide();
        return;
    }
    // One fetch at a time: a second answer would append the same page again.
    if (m_fetching) return;
    // Seeded once with the ids of the replies the post already has.
    if (m_postIdArray.empty())
        for (const WFReplyBody& line : *m_shuoshuo->messageBody().posterReplies)
            m_postIdArray.push_back(line.replyid);
    GetMoreCommentRequest request;
    request.ssid = currentUser()->ssid();
    // The cursor goes as a number: empty on the first fetch and after a sent comment.
    request.posts.push_back(
        {numberWithString(Value(postIdText())), numberWithString(Value(m_currentLastAfterID))});
    // Set before sending and cleared first in the answer, on failure too, so the guard above
    // releases.
    m_fetching = true;
    m_transfers.push_back(send(request, net::weakCompletion(self(), [](DetailViewController& page,
                                                                       const net::HttpResponse& response) {
                                   page.m_fetching = false;
                                   page.commentsAnswered(response);
                               })));
}

void DetailViewController::commentsAnswered(const net::HttpResponse& response) {
    auto answer = response.ok()
                      ? GetMoreCommentRequest::read(response.json)
                      : core::Result<GetMoreCommentRequest::Answer>(core::makeError(response.error));
    // On failure the HUD hides, the pull ends and the bar comes back; the replies stay as they
    // were.
    if (!answer || answer->code.err != 0) {
        if (!answer) core::Log::line(format("Error: %@", answer.error().message));
        waitViewHide();
        endFooter();
        showTextView();
        return;
    }
    WFMessageBody& body = m_shuoshuo->messageBody();
    // An empty cursor means a first page, which replaces replies and uids; later pages append.
    if (m_currentLastAfterID.empty()) {
        body.posterReplies->clear();
        body.repliesUidArray->clear();
    }
    auto cache = CircleCache::current();
    // Entries are read from last to first.
    for (auto entry = answer->entries.rbegin(); entry != answer->entries.rend(); ++entry) {
        for (const Value& c : entry->comments) {
            const std::string id = c["id"].stringValue();
            m_postIdArray.push_back(id);
            m_answeredIds.push_back(foundation::integerValueOfText(id));
            // The reply and its uid are pushed at the same index of their two lists.
            body.posterReplies->push_back(
                {c["nick"].stringValue(), c["uid"].stringValue(), id, "", c["content"].stringValue()});
            body.repliesUidArray->push_back(c["uid"].stringValue());
            cache.insertComment(entry->postId, c["id"], c["uid"], c["xm"], c["nick"], c["content"],
                                c["sendTime"]);
        }
    }
    // The cursor is the oldest comment answered since the last reset; without one, 0.
    const auto oldest = std::min_element(m_answeredIds.begin(), m_answeredIds.end());
    // Example: answers so far with ids 105, 103 and 101 give "101", and the next fetch asks from
    // there.
    m_currentLastAfterID = oldest == m_answeredIds.end() ? "0" : std::to_string(*oldest);

    m_shuoshuo->setMessageBody(body);
    // Cleared so the YMTextData rebuilds the comment text from the new body.
    m_shuoshuo->completionReplySource.clear();
    m_shuoshuo->attributedDataReply.clear();
    m_shuoshuo->replyHeight =
        m_shuoshuo->calculateReplyHeightWithWidth(static_cast<float>(view()->frame().width()));
    setRow();
    // The input bar first appears after a successful comments answer.
    inputViewinit();
    waitViewHide();
    m_table->reloadData();
    endFooter();
    showTextView();
}

void DetailViewController::endFooter() {
    // With no table or no footer, nothing is ended.
    if (auto footer = m_table ? m_table->footerRefresh() : nullptr) footer->endRefreshing();
}

void DetailViewController::footerRereshing() {
    // A pull while a fetch is out only ends the pull.
    if (m_fetching) {
        endFooter();
        return;
    }
    hideTextView();
    std::weak_ptr<DetailViewController> weak = self();
    // The fetch waits kFooterDelay seconds; reachability is checked then, and offline only ends
    // the pull and brings back the bar.
    m_timers.push_back(core::RunLoop::current().after(core::seconds(kFooterDelay), [weak] {
        auto page = weak.lock();
        if (!page) return;
        if (circleCanReach()) {
            page->getPingLunList();
        } else {
            page->endFooter();
            page->showTextView();
        }
    }));
}

// --- The input bar

void DetailViewController::inputViewinit() {
    // The page's own bar, built once: a new bar for every answer would leave the older ones
    // behind, and a bar shared with the next post's page would send for that page.
    if (m_bar) return;
    m_bar = HcCustomKeyboard::create();
    m_bar->textViewShowView(self(), self());
}

void DetailViewController::hideTextView() {
    // Nothing happens until the bar and its back view exist.
    if (!m_bar || !m_bar->mBackView) return;
    m_bar->mTextView->resignFirstResponder();
    auto back = m_bar->mBackView;
    ui::View::animate(0.5, [back] {
        const ui::Rect f = back->frame();
        // Slides the bar down by its own height, off the bottom.
        back->setFrame({f.x(), f.y() + HcCustomKeyboard::kBarHeight, f.width(), f.height()});
    });
}

void DetailViewController::showTextView() {
    if (!m_bar || !m_bar->mBackView) return;
    const double rest = ui::Screen::main().size().height - HcCustomKeyboard::kBarHeight;
    // The bar is up when its y is the screen height minus its height, or while typing; slides are
    // relative, so this check stops a second slide up.
    if (m_bar->mBackView->frame().y() == rest || m_bar->mTextView->isFirstResponder()) return;
    auto back = m_bar->mBackView;
    ui::View::animate(0.5, [back] {
        const ui::Rect f = back->frame();
        back->setFrame({f.x(), f.y() - HcCustomKeyboard::kBarHeight, f.width(), f.height()});
    });
}

void DetailViewController::replyMessage() {
    if (!m_bar || !m_bar->mBackView) return;
    // The keyboard opens only while the bar rests at the bottom.
    if (m_bar->mBackView->frame().y() == ui::Screen::main().size().height - HcCustomKeyboard::kBarHeight)
        m_bar->mTextView->becomeFirstResponder();
}

void DetailViewController::TextViewHide() {
    if (m_bar && m_bar->mTextView) m_bar->mTextView->resignFirstResponder();
}

// --- Sending a comment

void DetailViewController::talkBtnClick(ui::TextView& textView) {
    if (!circleCanReach()) {
        // Offline, a toast shows and nothing is sent.
        Toast::makeToastOnKeyWindow(kDetailOffline, 1.0, "center");
        return;
    }
    const std::string typed = textView.text();
    // The trimmed text is sent; one empty after trimming is refused with a toast.
    const std::string content = foundation::text::trimWhitespaceAndNewlines(typed);
    if (content.empty()) {
        Toast::makeToast(*view(), "评论内容不为空", 1.0, "bottom");
        return;
    }
    CommentBlogRequest request;
    request.ssid = currentUser()->ssid();
    request.postId = numberWithString(Value(postIdText()));
    request.content = content;
    request.hash = commentHash(typed);
    core::Log::line(format("发表评论：%@", request.body()));
    // The answer keeps the page: a comment the server took is stored and shown on the other
    // pages also when the user has gone back meanwhile.
    m_transfers.push_back(send(request, [page = self(), content, typed](const net::HttpResponse& response) {
        page->commentAnswered(response, content, typed);
    }));
}

void DetailViewController::commentAnswered(const net::HttpResponse& response, const std::string& content,
                                           const std::string& typed) {
    if (!response.ok()) {
        core::Log::line(format("Error: %@", response.error));
        putTextBack(typed);
        return;
    }
    core::Log::line(format("发表评论 HTTPS Response: %@", response.json));
    const auto answer = CommentBlogRequest::read(response.json);
    if (!answer) {
        putTextBack(typed);
        return;
    }
    // Codes 1 and 2 remove the post after an alert; any other nonzero code gives the text back.
    switch (answer->code.err) {
    case 0:
        break;
    case 1:
        removePostAfterAlert("没有权限");
        return;
    case 2:
        removePostAfterAlert("原文不存在");
        return;
    default:
        putTextBack(typed);
        return;
    }
    // A missing comment id means nothing was stored: an alert shows and the text comes back.
    if (answer->commentId.isNil()) {
        std::make_shared<ui::AlertView>("评论失败", "", nullptr, "确定")->show();
        putTextBack(typed);
        return;
    }
    Toast::makeToast(*view(), "评论成功", 1.0, "bottom");
    const auto user = currentUser();
    // The user's own comment goes into the cache with the server's id and send time.
    CircleCache::current().insertComment(answer->postId, answer->commentId, Value(user->identity().uid),
                                         Value(user->identity().xm), Value(user->identity().nickname),
                                         Value(content), answer->sendTime);
    // Shows the comment at the top at once, without fetching.
    YMReplyInputWithReply(content, answer->commentId, 0);
    // The next fetch starts again at the newest comments.
    m_currentLastAfterID.clear();
    m_answeredIds.clear();
}

void DetailViewController::putTextBack(const std::string& typed) {
    // The bar emptied itself when it handed the text over; what was not stored comes back.
    if (m_bar && m_bar->mTextView && m_bar->mTextView->text().empty()) m_bar->mTextView->setText(typed);
}

void DetailViewController::removePostAfterAlert(const char* message) {
    auto alert = std::make_shared<ui::AlertView>("", message, nullptr, "知道了");
    // Kept until the alert is answered, as the answer that raised it kept the page.
    AlertViewBlock::showWithBlock(*alert, [page = self()](int) {
        const std::string postId = page->postIdText();
        // The post leaves the cache and the other pages hear of its deletion before the page
        // closes.
        CircleCache::current().deletePost(Value(postId));
        foundation::NotificationCenter::defaultCenter().post(
            Notifications::kUpdataDatasource, Value(),
            Value::object({{"notiType", "delete"}, {"notiId", postId}}), page.get());
        page->popIfOnTop();
    });
}

void DetailViewController::popIfOnTop() {
    // An answer that comes after the user has left the page closes nothing else.
    auto nav = navigationController();
    // Pops only while this page is on top.
    if (nav && nav->topViewController().get() == this) nav->popViewController(true);
}

void DetailViewController::YMReplyInputWithReply(const std::string& text, const Value& replyid,
                                                 int /*appendTag*/) {
    const auto user = currentUser();
    WFMessageBody& body = m_shuoshuo->messageBody();
    // The new comment goes to the front of both the reply list and the uid list, keeping them
    // index for index.
    body.posterReplies->insert(
        body.posterReplies->begin(),
        WFReplyBody{user->identity().nickname, user->identity().uid, replyid.stringValue(), "", text});
    body.repliesUidArray->insert(body.repliesUidArray->begin(), user->identity().uid);
    m_shuoshuo->setMessageBody(body);
    m_shuoshuo->completionReplySource.clear();
    m_shuoshuo->attributedDataReply.clear();
    m_shuoshuo->replyHeight =
        m_shuoshuo->calculateReplyHeightWithWidth(static_cast<float>(view()->frame().width()));
    // The notice carries the post id and a summary of its replies, with this page as sender.
    foundation::NotificationCenter::defaultCenter().post(
        Notifications::kUpdataDatasource, Value(),
        Value::object(
            {{"notiType", "reply"}, {"notiId", postIdText()}, {"notiInfo", PostNoticeInfo::replies(body)}}),
        this);
    setRow();
    m_table->reloadData();
}

void DetailViewController::longClickRichText(const std::optional<ui::IndexPath>&, long replyIndex) {
    const auto& replies = *m_shuoshuo->messageBody().posterReplies;
    // Indices out of range are ignored; in range, the reply's text is copied.
    if (replyIndex < 0 || static_cast<std::size_t>(replyIndex) >= replies.size()) return;
    ui::Pasteboard::general().setString(replies[replyIndex].replyInfo);
}

// --- Praise

void DetailViewController::addPraise() {
    if (!circleCanReach()) {
        Toast::makeToastOnKeyWindow(kDetailOffline, 1.0, "center");
        return;
    }
    // The wanted state is the opposite of the current one, captured so the answer applies exactly
    // that change.
    const bool praise = !m_shuoshuo->messageBody().isFavour;
    // The answer keeps the page: a praise the server took shows on the other pages also when
    // the user has gone back meanwhile.
    LoadMessageModel::sharedModel()->praiseWFMessageBody(
        m_shuoshuo->messageBody(), true,
        [page = self(), praise](int err) { page->praiseAnswered(err, praise); }, {});
}

void DetailViewController::praiseAnswered(int err, bool praised) {
    // Code 5 shows a no-permission alert; its answer posts a data-source update and closes the
    // page if it is on top.
    if (err == 5) {
        auto alert = std::make_shared<ui::AlertView>("", "没有权限", nullptr, "知道了");
        AlertViewBlock::showWithBlock(*alert, [page = self()](int) {
            foundation::NotificationCenter::defaultCenter().post(Notifications::kUpdateDatasource, Value(),
                                                                 Value(), page.get());
            page->popIfOnTop();
        });
        return;
    }
    // Any other nonzero code leaves the page unchanged.
    if (err != 0) return;
    const auto user = currentUser();
    WFMessageBody& body = m_shuoshuo->messageBody();
    // Adds the user to the praisers or removes them, following praised.
    body.setOwnPraise(praised, user->identity().uid, user->identity().nickname);
    m_shuoshuo->setMessageBody(body);
    m_shuoshuo->attributedDataFavour.clear();
    m_shuoshuo->favourHeight =
        m_shuoshuo->calculateFavourHeightWithWidth(static_cast<float>(view()->frame().width()));
    setRow();
    m_table->reloadData();
    foundation::NotificationCenter::defaultCenter().post(
        Notifications::kUpdataDatasource, Value(),
        Value::object(
            {{"notiType", "praise"}, {"notiId", postIdText()}, {"notiInfo", PostNoticeInfo::praise(body)}}),
        this);
}

// --- Deleting

void DetailViewController::deleteAction() {
    // Network status 0 counts as offline here.
    if (currentUser()->connection().networkStatus == 0) {
        Toast::makeToastOnKeyWindow(kDetailOffline, 1.0, "center");
        return;
    }
    auto alert =
        std::make_shared<ui::AlertView>("确认删除吗？", "", self(), "取消", std::vector<std::string>{"确定"});
    alert->setTag(kDeleteAlertTag);
    alert->show();
}

void DetailViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) {
    // The tag tells the delete alert apart from the other alerts that have this page as delegate.
    if (alertView.tag() == kDeleteAlertTag && buttonIndex == 1) deleteBlog();
}

void DetailViewController::deleteBlog() {
    // The answer keeps the page: a post the server deleted leaves the cache and the other
    // pages also when the user has gone back meanwhile.
    m_transfers.push_back(
        send(DeleBlogRequest{currentUser()->ssid(), postIdText()},
             [page = self()](const net::HttpResponse& response) { page->deleteAnswered(response); }));
}

void DetailViewController::deleteAnswered(const net::HttpResponse& response) {
    if (!response.ok()) {
        core::Log::line(format("Error : %@", response.error));
        return;
    }
    core::Log::line(format("博文删除 HTTPS Response :%@", response.json));
    const auto answer = DeleBlogRequest::read(response.json);
    // A failed or refused delete leaves the post and the page as they are.
    if (!answer || answer->err != 0) return;
    const std::string postId = postIdText();
    CircleCache::current().deletePost(Value(postId));
    auto& center = foundation::NotificationCenter::defaultCenter();
    // Two notices go out: one for the personal data, one naming the deleted post.
    center.post("updatePersonData", Value(), Value(), this);
    center.post(Notifications::kUpdataDatasource, Value(),
                Value::object({{"notiType", "delete"}, {"notiId", postId}}), this);
    popIfOnTop();
    Toast::makeToastOnKeyWindow("动态删除成功", 1.0, "center");
    core::Log::line("博文删除成功");
}

// --- Persons

void DetailViewController::clickedUserName(const std::string& uid, const std::shared_ptr<ui::View>&) {
    if (!circleCanReach()) return;
    // Set before the person screen is pushed.
    setHidesBottomBarWhenPushed(true);
    // The seam opens the personal centre for the user's own id, else the person card.
    Screens::shared().personCard(navigationController(), uid);
}

// --- Table

int DetailViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(m_rows.size());
}

std::optional<double> DetailViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                    const ui::IndexPath& indexPath) {
    // A row out of range gets height 0.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= m_rows.size()) return 0.0;
    return rowHeight(*m_rows[indexPath.row]);
}

std::shared_ptr<ui::TableViewCell>
DetailViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<YMTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(YMTableViewCell::kReuseIdentifier));
    if (!cell) {
        cell = YMTableViewCell::initWithStyle(ui::TableViewCellStyle::Default,
                                              YMTableViewCell::kReuseIdentifier);
        std::weak_ptr<DetailViewController> weak = self();
        // Targets are added only to a newly made cell, so a reused cell does not gain a second
        // set; each holds the page weakly.
        cell->favourBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
            if (auto page = weak.lock()) page->addPraise();
        });
        cell->replyBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
            if (auto page = weak.lock()) page->replyMessage();
        });
        cell->deleteBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
            if (auto page = weak.lock()) page->deleteAction();
        });
    }
    // The index path is refreshed on every use, as cells are reused.
    cell->favourBtn->appendIndexPath = indexPath;
    cell->deleteBtn->appendIndexPath = indexPath;
    cell->setDelegate(self());
    // Marked as the detail cell before its content is set.
    cell->detailCell = true;
    cell->setYMViewWith(m_rows.at(indexPath.row));
    return cell;
}

} // namespace school
