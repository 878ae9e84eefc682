#include "circle/LoadMessageModel.h"

#include "circle/CircleNotifications.h"
#include "circle/LoadDataDelegate.h"
#include "common/environment/AppEnvironment.h"
#include "common/requests/BlogPraiseRequest.h"
#include "common/requests/GetMoreCommentRequest.h"
#include "common/requests/GetMorePraiseCommentRequest.h"
#include "common/requests/LookBlogRequest.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/CircleCache.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace school {

using foundation::format;
using foundation::Value;

namespace {

bool canFetch() {
    const auto user = Util::getCurrentUserInfo();
    return user->connection().networkStatus != 0 && !user->ssid().empty();
}

// The answer's result code, or nothing when the answer is unusable (logged).
template <class Answer> std::optional<Answer> readAnswer(core::Result<Answer> answer) {
    if (!answer) {
        core::Log::line("circle: " + answer.error().message);
        return std::nullopt;
    }
    if (answer->code.missing) core::Log::line("circle: an answer without \"err\" counts as a success");
    return std::move(answer).value();
}

} // namespace

std::shared_ptr<LoadMessageModel> LoadMessageModel::sharedModel() {
    return AppEnvironment::current().instance<LoadMessageModel>();
}

void LoadMessageModel::loadDataWithType(int type, const std::string& uid) {
    sharedModel()->getBlogWithType(type, uid);
}

LoadMessageModel::PagingIds LoadMessageModel::pagingIds(const std::string& uid) const {
    const auto found = m_paging.find(uid);
    return found == m_paging.end() ? PagingIds{} : found->second;
}

void LoadMessageModel::post(const char* name) {
    foundation::NotificationCenter::defaultCenter().post(name, {}, {}, this);
}

void LoadMessageModel::tellLoadFailed() {
    if (auto delegate = m_delegate.lock()) delegate->loadCircleDataFile();
}

void LoadMessageModel::tellLoaded() {
    if (auto delegate = m_delegate.lock()) delegate->loadCircleDataSucess();
}

net::HttpTransport::Completion LoadMessageModel::completion(Answered answered, Failed failed) {
    return [weak = weak_from_this(), answered = std::move(answered),
            failed = std::move(failed)](const net::HttpResponse& response) {
        auto self = weak.lock();
        if (!self) return;
        if (!response.ok()) {
            core::Log::line(format("Error: %@", response.error));
            failed(*self, response.error);
            return;
        }
        answered(*self, response.json);
    };
}

void LoadMessageModel::getBlogWithType(int type, const std::string& uid) {
    const auto user = Util::getCurrentUserInfo();
    const PagingIds paging = pagingIds(uid);
    LookBlogRequest request;
    request.ssid = user->ssid();
    request.uid = uid;
    request.userType = user->identity().utype.stringValue();
    if (paging.before) request.beforeId = *paging.before;
    if (type != 0 && paging.after) request.afterId = *paging.after;
    send(request,
         completion([uid](LoadMessageModel& self, const Value& json) { self.lookBlogAnswered(json, uid); },
                    [](LoadMessageModel& self, const std::string&) {
                        self.post(CircleNotifications::kRequestFailed);
                        self.tellLoadFailed();
                    }));
}

void LoadMessageModel::lookBlogAnswered(const Value& json, const std::string& uid) {
    core::Log::line(format("圈子 -- HTTPS Response: %@", json));
    const auto answer = readAnswer(LookBlogRequest::read(json));
    if (!answer || answer->code.err != 0) {
        post(CircleNotifications::kRequestFailed);
        tellLoadFailed();
        return;
    }
    if (!m_canReaload) return;
    auto cache = CircleCache::current();
    cache.batch([&] {
        for (const Value& item : answer->posts) {
            if (uid.empty())
                cache.storeFeedPost(item);
            else
                cache.storePersonPost(item);
        }
    });
    m_isnetData = true;
    selectBlogDataWithUid(uid);
}

void LoadMessageModel::selectBlogDataWithUid(const std::string& uid) {
    const bool feed = uid.empty();
    auto cache = CircleCache::current();
    m_postIdArray.clear();
    auto& posts = feed ? m_messageArr : m_personMessageArr;
    posts.clear();
    for (const Value& row : feed ? cache.feedPosts() : cache.personPosts(uid)) {
        posts.push_back(MessageDO::initWithDict(row));
        m_postIdArray.push_back(posts.back().postId);
    }
    m_paging.erase(uid);

    if (posts.empty()) {
        if (!canFetch()) {
            post(CircleNotifications::kRequestFailed);
            if (feed) tellLoadFailed();
            return;
        }
        if (m_isnetData) {
            // The read after an answer ends the road, also when the answer brought nothing:
            // otherwise the flag would stay on and every later empty read would stay silent.
            if (feed) {
                selectPingLun();
            } else {
                m_isnetData = false;
                post(CircleNotifications::kGetPersonData);
            }
            return;
        }
        getBlogWithType(0, uid);
    }

    // Paging ids come from the server's ids only: a post not yet confirmed carries a
    // temporary negative id, which would ask for posts older than it.
    PagingIds paging;
    for (const auto& id : m_postIdArray) {
        const std::int64_t value = foundation::integerValueOfText(id);
        if (value < 0) continue;
        paging.after = paging.after ? std::min(*paging.after, value) : value;
        paging.before = paging.before ? std::max(*paging.before, value) : value;
    }
    if (paging.after) m_paging[uid] = paging;

    if (!feed) {
        if (!posts.empty()) m_isnetData = false;
        post(CircleNotifications::kGetPersonData);
        return;
    }
    if (canFetch() && m_isnetData) {
        getZanList();
        getPingLunList();
    }
}

void LoadMessageModel::selectZanData() {
    m_praiseArr.clear();
    for (const Value& row : CircleCache::current().feedPraisers()) {
        LoadPraiseInfo praiser;
        praiser.postId = row["postId"].stringValue();
        praiser.rateCnt = row["rateCnt"].stringValue();
        praiser.nick = row["nick"].stringValue();
        praiser.uid = row["uid"].stringValue();
        praiser.xm = row["xm"].stringValue();
        m_praiseArr.push_back(std::move(praiser));
    }
}

void LoadMessageModel::selectPingLun() {
    m_replyArr.clear();
    for (const auto& postId : m_postIdArray)
        selectPingLunFor(postId);
    tellLoaded();
    m_isnetData = false;
}

void LoadMessageModel::selectPingLunFor(const std::string& postId) {
    for (const Value& row : CircleCache::current().comments(postId)) {
        LoadReplyDO reply;
        reply.postId = postId;
        if (row.contains("content")) reply.content = row["content"].stringValue();
        reply.idNum = row["idNum"].stringValue();
        reply.nick = row["nick"].stringValue();
        reply.sendTime = row["sendTime"].stringValue();
        reply.uid = row["uid"].stringValue();
        reply.xm = row["xm"].stringValue();
        m_replyArr.push_back(std::move(reply));
    }
}

void LoadMessageModel::getZanList() {
    if (!m_canReaload) return;
    GetMorePraiseCommentRequest request;
    request.ssid = Util::getCurrentUserInfo()->ssid();
    for (const auto& post : m_messageArr)
        request.postIds.push_back(post.postId);
    send(request, completion([](LoadMessageModel& self, const Value& json) { self.praiseListAnswered(json); },
                             [](LoadMessageModel& self, const std::string&) {
                                 self.post(CircleNotifications::kRequestTimedOut);
                             }));
}

void LoadMessageModel::praiseListAnswered(const Value& json) {
    const auto answer = readAnswer(GetMorePraiseCommentRequest::read(json));
    if (!answer || answer->code.err != 0) {
        post(CircleNotifications::kRequestTimedOut);
        return;
    }
    if (!m_canReaload) return;
    auto cache = CircleCache::current();
    cache.batch([&] {
        for (const auto& entry : answer->entries)
            cache.setPraise(entry.postId, entry.rateCnt, entry.list);
    });
    selectZanData();
}

void LoadMessageModel::getPingLunList() {
    if (!canFetch() || !m_canReaload) return;
    GetMoreCommentRequest request;
    request.ssid = Util::getCurrentUserInfo()->ssid();
    for (const auto& post : m_messageArr)
        request.posts.push_back({post.postId, post.postAfterId});
    send(request, completion([](LoadMessageModel& self, const Value& json) { self.commentsAnswered(json); },
                             [](LoadMessageModel& self, const std::string&) {
                                 self.post(CircleNotifications::kRequestTimedOut);
                             }));
}

void LoadMessageModel::commentsAnswered(const Value& json) {
    const auto answer = readAnswer(GetMoreCommentRequest::read(json));
    if (!answer || answer->code.err != 0) {
        post(CircleNotifications::kRequestTimedOut);
        return;
    }
    if (!m_canReaload) return;
    auto cache = CircleCache::current();
    cache.batch([&] {
        for (auto entry = answer->entries.rbegin(); entry != answer->entries.rend(); ++entry)
            for (const Value& comment : entry->comments)
                cache.storeComment(entry->postId, comment);
    });
    selectPingLun();
}

void LoadMessageModel::praiseWFMessageBody(const WFMessageBody& body, bool /*isNeedNotification*/,
                                           std::function<void(int err)> success,
                                           std::function<void(const std::string& error)> failure) {
    BlogPraiseRequest request;
    request.ssid = Util::getCurrentUserInfo()->ssid();
    request.postId = body.postId;
    request.praise = !body.isFavour;
    // The body is copied with its lists shared: the answer reads the praisers as they are then.
    send(request, completion(
                      [body, success, failure](LoadMessageModel& self, const Value& json) {
                          self.praiseAnswered(json, body, success, failure);
                      },
                      [failure](LoadMessageModel&, const std::string& error) {
                          if (failure) failure(error);
                      }));
}

void LoadMessageModel::praiseAnswered(const Value& json, const WFMessageBody& body,
                                      const std::function<void(int err)>& success,
                                      const std::function<void(const std::string& error)>& failure) {
    core::Log::line(format("赞：%@", json));
    const auto answer = readAnswer(BlogPraiseRequest::read(json));
    if (!answer) {
        if (failure) failure("the answer is no JSON object");
        return;
    }
    if (success) success(answer->code.err);

    auto cache = CircleCache::current();
    if (answer->code.err == 5) {
        cache.deletePost(body.postId);
        return;
    }
    if (answer->code.err != 0 || (answer->status != 0 && answer->status != 1)) return;

    const auto user = Util::getCurrentUserInfo();
    const Value own = Value::object(
        {{"nick", user->identity().nickname}, {"uid", user->identity().uid}, {"xm", user->identity().xm}});
    const std::int64_t ownUid = foundation::integerValueOfText(user->identity().uid);
    Value praisers = Value::array({});
    for (const FavourBody& praiser : *body.posterFavourInfo) {
        const Value entry = Value::object(
            {{"nick", praiser.favourNick}, {"uid", praiser.favourUid}, {"xm", praiser.favourXm}});
        if (answer->status == 1 ? foundation::integerValueOfText(praiser.favourUid) != ownUid : entry != own)
            praisers.append(entry);
    }
    if (answer->status == 1) praisers.append(own);
    cache.setPraise(answer->postId, std::to_string(praisers.size()), praisers);
}

} // namespace school
