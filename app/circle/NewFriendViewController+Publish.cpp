// Own posts on their way: the compose page, the picture uploads, the publish request, giving
// up and resending.
#include "circle/DeliverViewController.h"
#include "circle/NewFriendViewController.h"
#include "circle/YMTableViewCell.h"
#include "circle/YMTextData.h"
#include "common/images/ImageCache.h"
#include "common/images/ImageDownloader.h"
#include "common/images/PictureCompression.h"
#include "common/requests/PublishBlogRequest.h"
#include "common/requests/UploadRequest.h"
#include "common/session/AppConfig.h"
#include "common/session/CurrentUser.h"
#include "common/storage/CircleCache.h"
#include "common/widgets/Toast.h"
#include "platform/core/Log.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"
#include "platform/ui/NavigationController.h"

namespace school {

using foundation::format;
using foundation::Value;

namespace {

// Sends the user's own posts, new or resent, and settles how each attempt ends. nextPage opens the
// compose page, and its callback deliverMessage puts the new row at the top and calls
// startSending. startSending records an Attempt under the post id with a fresh number. A post with
// pictures goes through uploadImageWithBlogInfo, and uploadAnswered gathers one key per picture
// until sendRequestOfDeliverMSG can publish. A good answer updates the cache, and publishAnswered
// moves the row to the server's id. Each callback checks that its number matches the stored
// attempt, so a resend through repeatActionWith makes the answers of earlier attempts inert;
// sendFailureBlogWithPostId marks a post as failed.
std::string publishPictureURL(const std::string& temporaryKey) {
    return AppConfig::fileServer() + temporaryKey;
}

// The picture kept under a temporary key: from memory first, where the compose page put it,
// then from disk (after a restart).
std::shared_ptr<graphics::Image> publishCachedPicture(const std::string& temporaryKey) {
    const auto& cache = ImageDownloader::shared().cache();
    const std::string url = publishPictureURL(temporaryKey);
    if (auto image = cache->imageFromMemory(url)) return image;
    return cache->imageFromDisk(url);
}

// What a publish answer changes in the cache, whether or not the page still shows the post.
void publishedInCache(const std::string& temporaryId, const std::vector<std::string>& temporaryKeys,
                      const std::vector<std::string>& files, const std::string& postId,
                      const std::string& sendTime) {
    // The list is built even when empty, so markPublished gets an array either way.
    Value fileList = Value::array({});
    for (const std::string& key : files)
        fileList.append(Value(key));
    CircleCache::current().markPublished(temporaryId, postId, sendTime, fileList);
    // files holds one entry per temporary key, so it is empty only for a post without pictures,
    // which left nothing in the picture cache under a temporary key.
    if (files.empty()) return;
    for (const std::string& key : temporaryKeys)
        ImageDownloader::shared().cache()->remove(publishPictureURL(key));
}

} // namespace

void NewFriendViewController::nextPage() {
    // Turned off before any check, so pages the model loads while the compose page is open do not
    // rebuild the rows (loadCircleDataSucess returns early); publishAnswered turns it back on.
    LoadMessageModel::sharedModel()->setCanReaload(false);
    // Guards against a second tap pushing a second compose page; viewWillAppear clears the flag
    // again.
    if (m_isPressed) return;
    if (currentUser()->connection().networkStatus == 0) {
        noConnectionToast();
        return;
    }
    m_isPressed = true;
    auto page = std::make_shared<DeliverViewController>();
    // A weak pointer, so the compose page's callback does not keep this controller alive.
    std::weak_ptr<NewFriendViewController> weak = sharedAs<NewFriendViewController>();
    page->setDeliverMessage([weak](const WFMessageBody& body) {
        if (auto self = weak.lock()) self->deliverMessage(body);
    });
    page->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
    // The new post lands at the top: the feed rests there, the pull strip out of sight.
    m_tableView->setContentOffset(m_tableView->minContentOffset(), false);
}

void NewFriendViewController::deliverMessage(const WFMessageBody& body) {
    LoadDataModel::Rows rows = m_tableDataSource;
    // insertNewBlog gets a copy of the rows and its result replaces them whole.
    m_tableDataSource = LoadDataModel::dataModel()->insertNewBlog(body, rows);
    if (m_tableView) reloadRows();
    m_lastPostId = body.postId;
    m_isSending = true;
    startSending(body.postId);
}

void NewFriendViewController::startSending(const std::string& postId) {
    // A post whose row is gone is not sent.
    const auto row = rowOfPost(postId);
    if (!row) return;
    const WFMessageBody& body = m_tableDataSource[*row]->messageBody();
    Attempt attempt;
    // Each start takes a new number, so a resend's number differs from that of any attempt still
    // in flight.
    attempt.number = ++m_attemptCount;
    attempt.temporaryKeys = *body.posterPostImgUrl;
    // One empty key slot per picture; for example, three pictures give three empty slots with
    // answered at zero.
    attempt.keys.resize(attempt.temporaryKeys.size());
    const int number = attempt.number;
    const bool pictures = !attempt.temporaryKeys.empty();
    // Replaces any earlier attempt for the same post, whose late answers then fail the number
    // check.
    m_attempts[postId] = std::move(attempt);
    if (pictures)
        uploadImageWithBlogInfo(postId, number);
    else
        sendRequestOfDeliverMSG(postId, number);
}

void NewFriendViewController::uploadImageWithBlogInfo(const std::string& postId, int number) {
    m_isSending = true;
    const auto it = m_attempts.find(postId);
    // Stale or unknown attempts stop here.
    if (it == m_attempts.end() || it->second.number != number) return;
    const std::vector<std::string> temporaryKeys = it->second.temporaryKeys;
    // Every picture must be there before any goes: a post never goes with a picture missing.
    std::vector<std::shared_ptr<graphics::Image>> pictures;
    for (const std::string& key : temporaryKeys) {
        auto picture = publishCachedPicture(key);
        if (!picture) {
            core::Log::line(format("博文图片已不在缓存: %@", key));
            // The attempt is erased before the post is marked failed, so uploads or answers still
            // under way for it find nothing.
            m_attempts.erase(postId);
            sendFailureBlogWithPostId(postId);
            return;
        }
        pictures.push_back(std::move(picture));
    }
    std::weak_ptr<NewFriendViewController> weak = sharedAs<NewFriendViewController>();
    // The slot is captured with each upload, so answers that arrive out of order still fill their
    // own position and the file list keeps the picture order.
    for (std::size_t slot = 0; slot < pictures.size(); ++slot) {
        UploadRequest request;
        request.ssid = currentUser()->ssid();
        request.location = "circle";
        request.fileName = "upload.png";
        request.bytes = PictureCompression::jpegForCircle(*pictures[slot]);
        m_transfers.push_back(
            sendUpload(request, [weak, postId, number, slot](const net::HttpResponse& response) {
                // A failed upload is only logged; its slot stays empty and the attempt never
                // reaches publishing.
                if (!response.ok()) {
                    core::Log::line(response.error);
                    return;
                }
                const auto answer = UploadRequest::read(response.json);
                // Without a key this attempt cannot publish: the post waits out its time.
                if (!answer || answer->key.empty()) return;
                if (auto self = weak.lock()) self->uploadAnswered(postId, number, slot, answer->key);
            }));
    }
    // Drops finished tasks so m_transfers holds only transfers still running.
    std::erase_if(m_transfers, [](const net::HttpTask& t) { return !t.active(); });
}

void NewFriendViewController::uploadAnswered(const std::string& postId, int number, std::size_t slot,
                                             const std::string& key) {
    const auto it = m_attempts.find(postId);
    if (it == m_attempts.end() || it->second.number != number) return;
    Attempt& attempt = it->second;
    // An index out of range or a slot already filled is ignored, so a repeated answer is never
    // counted twice.
    if (slot >= attempt.keys.size() || attempt.keys[slot]) return;
    attempt.keys[slot] = key;
    ++attempt.answered;
    core::Log::line(format("动态图片KEY：%@", key));
    // For example, with two pictures, answers for slot 1 and then slot 0 raise answered to 1 and
    // then 2, which equals the slot count and publishes.
    if (attempt.answered == attempt.keys.size()) sendRequestOfDeliverMSG(postId, number);
}

void NewFriendViewController::sendRequestOfDeliverMSG(const std::string& postId, int number) {
    m_isSending = true;
    const auto it = m_attempts.find(postId);
    const auto row = rowOfPost(postId);
    // Both the attempt (with a matching number) and the row must still exist.
    if (it == m_attempts.end() || it->second.number != number || !row) return;
    const WFMessageBody& body = m_tableDataSource[*row]->messageBody();
    PublishBlogRequest request;
    request.ssid = currentUser()->ssid();
    request.range = PublishBlogRequest::rangeOf(body.postRange);
    request.content = body.posterContent;
    request.hash = PublishBlogRequest::hashOf(foundation::formatCurrentDate("yyyymmddHHmmssSSS"));
    for (const auto& key : it->second.keys)
        request.files.push_back(key.value_or(std::string()));
    // Without a session id, nothing is sent and the post is not marked failed.
    if (request.ssid.empty()) return;
    core::Log::line(
        format("博文发送请求 HTTPS Request >>> %@\n%@", urlOf<PublishBlogRequest>(), request.body()));
    std::weak_ptr<NewFriendViewController> weak = sharedAs<NewFriendViewController>();
    // The temporary keys and the file list are captured by value, so the answer can update the
    // cache after the attempt is erased or the controller is gone.
    m_transfers.push_back(send(request, [weak, postId, temporaryKeys = it->second.temporaryKeys,
                                         files = request.files](const net::HttpResponse& response) {
        if (!response.ok()) {
            core::Log::line(format("Error: %@", response.error));
            return;
        }
        core::Log::line(format("博文发送成功 HTTPS Response: %@", response.json));
        const auto answer = PublishBlogRequest::read(response.json);
        // A nonzero error code or a missing post id leaves the post as it is.
        if (!answer || answer->code.err != 0 || answer->postId.empty()) return;
        // Found by its temporary id, in the cache and in the rows: a rebuild or a give-up
        // in between does not lose the answer.
        publishedInCache(postId, temporaryKeys, files, answer->postId, answer->sendTime);
        if (auto self = weak.lock()) self->publishAnswered(postId, files, answer->postId, answer->sendTime);
    }));
    std::erase_if(m_transfers, [](const net::HttpTask& t) { return !t.active(); });
}

void NewFriendViewController::publishAnswered(const std::string& temporaryId, std::vector<std::string> files,
                                              const std::string& postId, const std::string& sendTime) {
    // Erasing the attempt ends it; any answer still to come for this number finds nothing.
    m_attempts.erase(temporaryId);
    // Shown sent under the server's id from now on: the deadline of the temporary one would
    // give the post up a minute later.
    YMTableViewCell::sendingEnded(temporaryId);
    if (auto row = rowOfPost(temporaryId)) {
        WFMessageBody& body = m_tableDataSource[*row]->messageBody();
        body.postId = postId;
        body.posterTime = sendTime;
        body.isSuccess = "1";
        // The uploaded keys replace the temporary keys as the post's picture list.
        if (!files.empty()) body.posterPostImgUrl = makeSharedList<std::string>(std::move(files));
    }
    if (m_tableView) reloadRows();
    m_isSending = false;
    // Loading is allowed again, and a type 0 load (the same type the header pull asks for) is
    // requested.
    LoadMessageModel::sharedModel()->setCanReaload(true);
    LoadMessageModel::loadDataWithType(0, "");
    hideBadge();
    Toast::makeToastOnKeyWindow(std::string("发布成功"), 2.0, "bottom");
}

void NewFriendViewController::sendFailureBlogWithPostId(const std::string& postId) {
    // Every row that matches the id is marked "2", and the cache state is written once per
    // matching row.
    for (auto& row : m_tableDataSource) {
        WFMessageBody& body = row->messageBody();
        if (!sameFeedPost(body.postId, postId)) continue;
        body.isSuccess = "2";
        CircleCache::current().setSendState(postId, "2");
    }
    m_isSending = false;
    if (m_tableView) m_tableView->reloadData();
}

void NewFriendViewController::repeatActionWith(const std::optional<ui::IndexPath>& idx) {
    const auto row = rowAt(idx);
    if (!row) return;
    // The shared row is held here, so it survives being erased from the list before it is inserted
    // again.
    auto data = m_tableDataSource[*row];
    WFMessageBody& body = data->messageBody();
    m_lastPostId = body.postId;
    // The resend counts as a new post: it gets the current time and the sending state "0", and it
    // moves to the top.
    body.posterTime = foundation::formatCurrentDate("yyyy-MM-dd HH:mm:ss");
    body.isSuccess = "0";
    // The index is in range because rowAt checked it.
    m_tableDataSource.erase(m_tableDataSource.begin() + static_cast<std::ptrdiff_t>(*row));
    m_tableDataSource.insert(m_tableDataSource.begin(), data);
    m_tableView->reloadData();
    // The cache keeps the new send time under the same temporary id.
    CircleCache::current().setSendTime(body.postId, body.posterTime);
    m_isSending = true;
    startSending(body.postId);
}

} // namespace school
