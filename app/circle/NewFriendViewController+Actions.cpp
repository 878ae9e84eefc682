// What the user does with a post of the feed: praise, comments, delete, the poster's page.
#include "circle/CirclePages.h"
#include "circle/NewFriendViewController.h"
#include "circle/YMButton.h"
#include "circle/YMTableViewCell.h"
#include "circle/YMTextData.h"
#include "common/environment/AppEnvironment.h"
#include "common/navigation/Screens.h"
#include "common/requests/DeleBlogRequest.h"
#include "common/session/CurrentUser.h"
#include "common/storage/CircleCache.h"
#include "common/widgets/Toast.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "platform/net/Reachability.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/RefreshControl.h"

#include <algorithm>

namespace school {

using foundation::format;
using foundation::Value;

namespace {

// The row of the cell whose content view this is.
std::optional<ui::IndexPath> feedRowOfContentView(const std::shared_ptr<ui::View>& contentView) {
    // Gives nothing when there is no content view or its superview is not a YMTableViewCell;
    // otherwise gives the cell's own idx, which may itself be empty.
    if (!contentView) return std::nullopt;
    auto* cell = dynamic_cast<YMTableViewCell*>(contentView->superview());
    return cell ? cell->idx : std::nullopt;
}

} // namespace

// Offline, it shows the no-connection toast and returns nothing without touching the selection.
// Online, it stores the button's index path as the selected one before mapping it to a row, so the
// selection moves even when rowAt finds no row.
std::optional<std::size_t> NewFriendViewController::reachableRowOf(const YMButton& button) {
    if (!canReach()) {
        noConnectionToast();
        return std::nullopt;
    }
    m_selectedIndexPath = button.appendIndexPath;
    return rowAt(m_selectedIndexPath);
}

// --- Praise

void NewFriendViewController::favourAction(YMButton& button) {
    const auto row = reachableRowOf(button);
    if (!row) return;
    // The answer finds the post again by its id: by then the rows may have moved.
    const WFMessageBody& body = m_tableDataSource[*row]->messageBody();
    const std::string postId = body.postId;
    // The praise state the tap asks for is the opposite of what the row shows now; praiseAnswered
    // sets the own praise that way.
    const bool praise = !body.isFavour;
    std::weak_ptr<NewFriendViewController> weak = sharedAs<NewFriendViewController>();
    LoadMessageModel::sharedModel()->praiseWFMessageBody(
        body, false,
        [weak, postId, praise](int err) {
            if (auto self = weak.lock()) self->praiseAnswered(postId, err, praise);
        },
        [](const std::string& error) { core::Log::line(format("Error: %@", error)); });
}

void NewFriendViewController::praiseAnswered(const std::string& postId, int err, bool praised) {
    const auto row = rowOfPost(postId);
    // Error 5 means the post is gone: the row is removed if it is still shown, the post leaves the
    // cache and the rows are rebuilt.
    if (err == 5) {
        Toast::makeToast(*view(), std::string("没有权限"), 1.0, "bottom");
        if (row) m_tableDataSource.erase(m_tableDataSource.begin() + static_cast<std::ptrdiff_t>(*row));
        CircleCache::current().deletePost(Value(postId));
        reloadRows();
        return;
    }
    // Any other error, or a post no longer shown, leaves the rows as they are.
    if (err != 0 || !row) return;
    auto data = m_tableDataSource[*row];
    WFMessageBody body = data->messageBody();
    auto user = currentUser();
    body.setOwnPraise(praised, user->identity().uid, user->identity().nickname);
    data->setMessageBody(body);
    // The built praise text is cleared and the praise area is measured again against the view's
    // width, so the reload shows the new praiser list at its new height.
    data->attributedDataFavour.clear();
    data->favourHeight = data->calculateFavourHeightWithWidth(static_cast<float>(view()->bounds().width()));
    m_tableView->reloadData();
}

// --- Comments

void NewFriendViewController::replyAction(YMButton& button) {
    // Goes through the same reachability check as praise, and marks the row's comments unfolded
    // before its detail page is pushed.
    const auto row = reachableRowOf(button);
    if (!row) return;
    m_tableDataSource[*row]->foldOrNot = false;
    pushDetail(*row);
}

// --- Delete

void NewFriendViewController::deleteAction(YMButton& button) {
    // The model's fetch answers are dropped and any refresh ends before the m_canDelete check, so
    // even a tap ignored during another delete stops a refresh.
    LoadMessageModel::sharedModel()->setCanReaload(false);
    endRefreshing();
    // m_canDelete lets one delete run at a time. It turns false here and true again on cancel,
    // when offline, on failure, or once the row is removed.
    if (!m_canDelete) return;
    const auto row = rowAt(button.appendIndexPath);
    if (!row) return;
    m_canDelete = false;
    m_deleteIndexPath = button.appendIndexPath;
    m_deletePostId = m_tableDataSource[*row]->messageBody().postId;
    // Any reachability status other than 0 asks for confirmation; status 0 shows the no-connection
    // toast and frees the delete again.
    if (AppEnvironment::current().reachability()->currentStatus() != 0) {
        auto alert = std::make_shared<ui::AlertView>("确认删除吗？", "", nullptr, std::string("取消"),
                                                     std::vector<std::string>{"确定"});
        alert->setDelegate(sharedAs<NewFriendViewController>());
        alert->show();
    } else {
        noConnectionToast();
        m_canDelete = true;
    }
}

void NewFriendViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
    // Button 1 confirms; any other index only frees the delete.
    if (buttonIndex == 1) {
        LoadMessageModel::sharedModel()->setCanReaload(false);
        deleteBlog();
    } else {
        m_canDelete = true;
    }
}

// Works from the saved post id rather than the saved index path, because rows may have moved while
// the alert was open. A post no longer shown frees the delete.
void NewFriendViewController::deleteBlog() {
    const std::string postId = m_deletePostId;
    const auto row = rowOfPost(postId);
    if (!row) {
        m_canDelete = true;
        return;
    }
    // Any isSuccess other than "1" counts as never published, and the post's current row is passed
    // on for the scroll afterwards.
    if (m_tableDataSource[*row]->messageBody().isSuccess != "1") {
        // Never published: there is nothing to ask the server.
        removeDeletedPost(postId, false, static_cast<std::size_t>(*row));
        return;
    }
    DeleBlogRequest request;
    request.ssid = currentUser()->ssid();
    request.postId = postId;
    std::weak_ptr<NewFriendViewController> weak = sharedAs<NewFriendViewController>();
    // Every failure path frees the delete only while the page still exists, and the post stays in
    // the cache.
    m_transfers.push_back(send(request, [weak, postId](const net::HttpResponse& response) {
        auto self = weak.lock();
        if (!response.ok()) {
            core::Log::line(format("Error : %@", response.error));
            if (self) self->m_canDelete = true;
            return;
        }
        const auto answer = DeleBlogRequest::read(response.json);
        if (!answer || answer->err != 0) {
            if (self) self->m_canDelete = true;
            return;
        }
        // The post is gone on the server: the cache follows even when the page is gone.
        CircleCache::current().deletePost(Value(postId));
        if (self) self->removeDeletedPost(postId, true, std::nullopt);
    }));
    // Finished tasks are dropped after each send, so m_transfers holds only the ones still
    // running.
    std::erase_if(m_transfers, [](const net::HttpTask& t) { return !t.active(); });
}

// at is the row to scroll to afterwards, given only for a post that never reached the server.
// Besides the row, the post's m_attempts entry and its old-blog record in LoadDataModel go too.
void NewFriendViewController::removeDeletedPost(const std::string& postId, bool published,
                                                std::optional<std::size_t> at) {
    if (published) LoadMessageModel::sharedModel()->setCanReaload(false);
    CircleCache::current().deletePost(Value(postId));
    if (auto row = rowOfPost(postId))
        m_tableDataSource.erase(m_tableDataSource.begin() + static_cast<std::ptrdiff_t>(*row));
    m_attempts.erase(postId);
    LoadDataModel::dataModel()->deleteOldBlog(postId);
    reloadRows();
    // Scrolls only when a row still sits at the old position: deleting row 4 of 5 leaves rows 0 to
    // 3, so nothing scrolls.
    if (at && *at < m_tableDataSource.size())
        m_tableView->scrollToRowAtIndexPath(ui::IndexPath{0, static_cast<int>(*at)},
                                            ui::TableViewScrollPosition::Middle, true);
    Toast::makeToastOnKeyWindow(std::string("动态删除成功"), 1.0, "center");
    m_canDelete = true;
    core::Log::line(published ? "博文删除成功" : "失败博文删除成功");
}

// --- People

void NewFriendViewController::clickHeadImg() {
    // Opens the person-posts page for the current user with the session's own uid, utype, nickname
    // and head picture.
    auto user = currentUser();
    Screens::shared().personPosts(navigationController(), user->identity().uid, user->identity().utype,
                                  user->identity().nickname, user->iconImageView()->image());
}

void NewFriendViewController::showUserAllAticlesWithInfo(const std::shared_ptr<YMTextData>& info,
                                                         const std::shared_ptr<graphics::Image>& icon,
                                                         const std::shared_ptr<ui::View>& cellIndex) {
    if (!info) return;
    const WFMessageBody& body = info->messageBody();
    Screens::shared().personPosts(navigationController(), body.posterUid, currentUser()->identity().utype,
                                  body.posterNick, icon);
    // The tapped row is remembered only when its cell can still be found from the given content
    // view.
    if (auto row = rowAt(feedRowOfContentView(cellIndex))) remember(*row);
}

void NewFriendViewController::clickedUserName(const std::string& uid,
                                              const std::shared_ptr<ui::View>& cellIndex) {
    // Offline, the person card is not opened at all.
    if (!canReach()) {
        noConnectionToast();
        return;
    }
    // The seam opens the personal centre for the own id and the person card for others.
    Screens::shared().personCard(navigationController(), uid);
    if (auto row = rowAt(feedRowOfContentView(cellIndex))) remember(*row);
}

void NewFriendViewController::longClickRichText(const std::optional<ui::IndexPath>& idx, long replyIndex) {
    const auto row = rowAt(idx);
    // A negative reply index, or one past the post's replies, copies nothing; otherwise that
    // reply's replyInfo text goes to the general pasteboard.
    if (!row || replyIndex < 0) return;
    const auto& replies = *m_tableDataSource[*row]->messageBody().posterReplies;
    if (static_cast<std::size_t>(replyIndex) >= replies.size()) return;
    ui::Pasteboard::general().setString(replies[static_cast<std::size_t>(replyIndex)].replyInfo);
}

} // namespace school
