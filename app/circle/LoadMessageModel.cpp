/*
 * Loads the circle's posts into lists for the data model. A LookBlogRequest's posts are stored in
 * CircleCache and read back into the feed's list or a person's list, and paging ids kept per uid
 * (an empty uid for the feed) bound the next request. For the feed, the praise lists and comments
 * of the read posts are then fetched, stored and read into m_praiseArr and m_replyArr before the
 * delegate hears. A shared FeedFetch counts the two answers, and m_feedReads numbers each whole
 * feed read so that a page fetched meanwhile can be recognised as stale. m_isnetData marks a read
 * that follows a server answer, and turning m_canReaload off stops answers from being stored.
 */
#include "circle/LoadMessageModel.h"

#include "circle/CircleIds.h"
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

// Both a network and a session id are needed before any follow-up request is sent.
bool canFetch() {
    const auto user = Util::getCurrentUserInfo();
    return user->connection().networkStatus != 0 && !user->ssid().empty();
}

// A send time in the one form whose text order is the cache's order of posts.
bool isPlainSendTime(const std::string& time) {
    // The only accepted shape is four digits, '-', two, '-', two, ' ', two, ':', two, ':', two.
    // With every digit in a fixed place, comparing such texts character by character orders them
    // as the times they spell, which is what appendFeedPage relies on.
    if (time.size() != 19) return false;
    for (std::size_t i = 0; i < time.size(); ++i) {
        const char c = time[i];
        const char separator = i == 4 || i == 7 ? '-' : i == 10 ? ' ' : i == 13 || i == 16 ? ':' : 0;
        if (separator ? c != separator : (c < '0' || c > '9')) return false;
    }
    return true;
}

// The answer's result code, or nothing when the answer is unusable (logged).
template <class Answer> std::optional<Answer> readAnswer(core::Result<Answer> answer) {
    // A failed read is logged and turned into nothing, which every caller treats as a failed
    // answer.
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

// Always works on the environment's shared model.
void LoadMessageModel::loadDataWithType(int type, const std::string& uid) {
    sharedModel()->getBlogWithType(type, uid);
}

LoadMessageModel::PagingIds LoadMessageModel::pagingIds(const std::string& uid) const {
    const auto found = m_paging.find(uid);
    // An unknown uid gets empty paging ids, so its request carries no bounds.
    return found == m_paging.end() ? PagingIds{} : found->second;
}

void LoadMessageModel::post(const char* name) {
    foundation::NotificationCenter::defaultCenter().post(name, {}, {}, this);
}

void LoadMessageModel::tellLoadFailed() {
    if (auto delegate = m_delegate.lock()) delegate->loadCircleDataFile();
}

void LoadMessageModel::tellLoaded(std::optional<AppendedPage> page) {
    // The page is visible only while the delegate's call runs and is cleared afterwards, so a
    // later whole read is never taken for a page. It is cleared even when no delegate is left.
    m_appendedPage = page;
    if (auto delegate = m_delegate.lock()) delegate->loadCircleDataSucess();
    m_appendedPage.reset();
}

// The praise lists and comments asked for after a read of the feed: of every post read, or
// of a page added at the end of the lists. The delegate hears of it once both are answered
// and the comments stored, so that the rows it builds hold the new praise too.
struct LoadMessageModel::FeedFetch {
    std::vector<std::string> postIds;
    std::optional<AppendedPage> page;
    int waiting = 2;
    bool commentsStored = false;
};

// Answers reach the model only while it lives: the callback holds it weakly and drops the response
// once it is gone. A failed response is logged and goes to failed; any other goes to answered with
// its JSON.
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
    // Type 0 sends no afterId and so asks from the top; any other type also sends the listed
    // posts' afterId to ask for more.
    if (type != 0 && paging.after) request.afterId = *paging.after;
    send(request, completion([uid, type](LoadMessageModel& self,
                                         const Value& json) { self.lookBlogAnswered(json, uid, type); },
                             [](LoadMessageModel& self, const std::string&) {
                                 // The delegate hears of this failure for a person's read as well
                                 // as for the feed.
                                 self.post(CircleNotifications::kRequestFailed);
                                 self.tellLoadFailed();
                             }));
}

void LoadMessageModel::lookBlogAnswered(const Value& json, const std::string& uid, int type) {
    core::Log::line(format("圈子 -- HTTPS Response: %@", json));
    const auto answer = readAnswer(LookBlogRequest::read(json));
    if (!answer || answer->code.err != 0) {
        post(CircleNotifications::kRequestFailed);
        tellLoadFailed();
        return;
    }
    // With reloading off, a good answer is dropped without being stored, and no one is told.
    if (!m_canReaload) return;
    auto cache = CircleCache::current();
    std::vector<std::string> postIds;
    // All posts of the answer go into the cache in one batch, and postIds keeps the answer's
    // order.
    cache.batch([&] {
        for (const Value& item : answer->posts) {
            if (uid.empty())
                cache.storeFeedPost(item);
            else
                cache.storePersonPost(item);
            postIds.push_back(item["postId"].stringValue());
        }
    });
    // Marks the next read as following an answer. That read then fetches praise and comments, or
    // ends the road if it finds nothing.
    m_isnetData = true;
    // Only a feed request for more (a type other than 0) may append a page. When appendFeedPage
    // declines, the feed is read whole from the cache.
    if (uid.empty() && type != 0 && appendFeedPage(postIds)) return;
    selectBlogDataWithUid(uid);
}

bool LoadMessageModel::appendFeedPage(const std::vector<std::string>& postIds) {
    // Returning false at any point hands the answer to a whole read; returning true means the page
    // was handled here.
    if (m_messageArr.empty()) return false;
    // Nothing older: the road ends with nothing added and nothing fetched.
    if (postIds.empty()) {
        // The page starts at the lists' current ends, so the delegate is told of a page with
        // nothing in it.
        tellLoaded(AppendedPage{m_feedReads, m_messageArr.size(), m_praiseArr.size(), m_replyArr.size()});
        m_isnetData = false;
        return true;
    }
    // Older than every post listed, each once: else it is no page that follows the list.
    const PagingIds paging = pagingIds("");
    std::vector<std::int64_t> numbers;
    for (const auto& id : postIds) {
        const auto number = numericId(id);
        // For example, with after at 100, ids "98" and "97" pass. "98" twice, "100", "-3" or "x"
        // each send the answer to a whole read.
        if (!number || *number < 0 || !paging.after || *number >= *paging.after ||
            std::find(numbers.begin(), numbers.end(), *number) != numbers.end())
            return false;
        numbers.push_back(*number);
    }
    auto cache = CircleCache::current();
    std::vector<MessageDO> page;
    for (const auto& id : postIds) {
        const auto row = cache.feedPost(id);
        // Posts are read back as the cache stored them, and each must have a plain send time so
        // that it can be sorted.
        if (!row) return false;
        page.push_back(MessageDO::initWithDict(*row));
        if (!isPlainSendTime(page.back().postTime)) return false;
    }
    // The cache's order: newest first. A page that reaches above the last post listed is
    // placed by a whole read.
    std::stable_sort(page.begin(), page.end(),
                     [](const MessageDO& a, const MessageDO& b) { return a.postTime > b.postTime; });
    const std::string& last = m_messageArr.back().postTime;
    // The page's newest post must be no later than the last listed one. If it is later, it belongs
    // among the listed posts, and only a whole read can place it.
    if (!isPlainSendTime(last) || page.front().postTime > last) return false;

    const std::size_t from = m_messageArr.size();
    for (MessageDO& post : page) {
        // m_postIdArray holds the ids of the last read, so it grows only when that read was of the
        // feed.
        if (m_feedReadLast) m_postIdArray.push_back(post.postId);
        m_messageArr.push_back(std::move(post));
    }
    PagingIds grown = paging;
    for (const std::int64_t number : numbers)
        grown.include(number);
    // The feed's stored paging ids now take in the page, so the next request's bounds reach past
    // it.
    m_paging[""] = grown;
    if (!canFetch()) return true;
    auto fetch = std::make_shared<FeedFetch>();
    for (std::size_t i = from; i < m_messageArr.size(); ++i)
        fetch->postIds.push_back(m_messageArr[i].postId);
    // The page is tagged with the current read number; fetchAnswered compares that number with
    // m_feedReads to see whether a whole read replaced the lists meanwhile. The praiser and reply
    // starts are filled in there.
    fetch->page = AppendedPage{m_feedReads, from, 0, 0};
    getZanList(fetch);
    getPingLunList(fetch);
    return true;
}

void LoadMessageModel::selectBlogDataWithUid(const std::string& uid) {
    const bool feed = uid.empty();
    auto cache = CircleCache::current();
    // The read starts from nothing: the ids, the list and the uid's paging ids are all rebuilt
    // from the cache.
    m_postIdArray.clear();
    m_feedReadLast = feed;
    // Each whole feed read raises the counter, which marks any page appended before it as stale.
    if (feed) ++m_feedReads;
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
            // Only the feed's delegate hears of this; a person's read ends with the notice alone.
            if (feed) tellLoadFailed();
            return;
        }
        if (m_isnetData) {
            // The read after an answer ends the road, also when the answer brought nothing:
            // otherwise the flag would stay on and every later empty read would stay silent.
            if (feed) {
                // selectPingLun tells the delegate with the empty lists and clears the flag.
                selectPingLun();
            } else {
                m_isnetData = false;
                post(CircleNotifications::kGetPersonData);
            }
            return;
        }
        // No return follows, so the read carries on with the empty list. A person's page still
        // gets kGetPersonData now and keeps the flag on for the coming answer, while the feed does
        // nothing more.
        getBlogWithType(0, uid);
    }

    // Paging ids come from the server's ids only: a post not yet confirmed carries a
    // temporary negative id, which would ask for posts older than it.
    PagingIds paging;
    for (const auto& id : m_postIdArray) {
        const std::int64_t value = foundation::integerValueOfText(id);
        if (value >= 0) paging.include(value);
    }
    // Without at least one server id, the uid keeps no entry, and its next request carries no
    // bounds.
    if (paging.after) m_paging[uid] = paging;

    if (!feed) {
        // An empty person read leaves the flag on for the answer still awaited.
        if (!posts.empty()) m_isnetData = false;
        post(CircleNotifications::kGetPersonData);
        return;
    }
    // Praise and comments are fetched for every listed post only after a server answer; a read
    // from the cache alone sends nothing.
    if (canFetch() && m_isnetData) {
        auto fetch = std::make_shared<FeedFetch>();
        for (const auto& post : m_messageArr)
            fetch->postIds.push_back(post.postId);
        getZanList(fetch);
        getPingLunList(fetch);
    }
}

void LoadMessageModel::selectZanData() {
    // Loads every praiser of the feed held in the cache, replacing the whole list.
    m_praiseArr.clear();
    for (const Value& row : CircleCache::current().feedPraisers())
        m_praiseArr.push_back(LoadPraiseInfo::initWithDict(row));
}

void LoadMessageModel::selectPingLun() {
    m_replyArr.clear();
    // Comments are read for the last read's ids in their order, and then the delegate is told of a
    // whole read.
    for (const auto& postId : m_postIdArray)
        selectPingLunFor(postId);
    tellLoaded();
    m_isnetData = false;
}

void LoadMessageModel::selectPingLunFor(const std::string& postId) {
    for (const Value& row : CircleCache::current().comments(postId)) {
        LoadReplyDO reply;
        reply.postId = postId;
        // A row without "content" leaves the content unset, and DataMessageArr then skips that
        // comment.
        if (row.contains("content")) reply.content = row["content"].stringValue();
        reply.idNum = row["idNum"].stringValue();
        reply.nick = row["nick"].stringValue();
        reply.sendTime = row["sendTime"].stringValue();
        reply.uid = row["uid"].stringValue();
        reply.xm = row["xm"].stringValue();
        m_replyArr.push_back(std::move(reply));
    }
}

void LoadMessageModel::getZanList(const std::shared_ptr<FeedFetch>& fetch) {
    // A skipped request still counts as answered, so the fetch's count of two still reaches zero.
    if (!m_canReaload) {
        fetchAnswered(*fetch);
        return;
    }
    GetMorePraiseCommentRequest request;
    request.ssid = Util::getCurrentUserInfo()->ssid();
    for (const auto& postId : fetch->postIds)
        request.postIds.push_back(postId);
    // The answer counts on failure as well, so fetchAnswered runs whether or not praise arrived.
    send(request, completion([fetch](LoadMessageModel& self,
                                     const Value& json) { self.praiseListAnswered(*fetch, json); },
                             [fetch](LoadMessageModel& self, const std::string&) {
                                 self.post(CircleNotifications::kRequestTimedOut);
                                 self.fetchAnswered(*fetch);
                             }));
}

void LoadMessageModel::praiseListAnswered(FeedFetch& fetch, const Value& json) {
    const auto answer = readAnswer(GetMorePraiseCommentRequest::read(json));
    if (!answer || answer->code.err != 0) {
        post(CircleNotifications::kRequestTimedOut);
    } else if (m_canReaload) {
        // Each post's count and praiser list replace what the cache held, all in one batch.
        auto cache = CircleCache::current();
        cache.batch([&] {
            for (const auto& entry : answer->entries)
                cache.setPraise(entry.postId, entry.rateCnt, entry.list);
        });
        // A page's praisers join the list when its road ends.
        if (!fetch.page) selectZanData();
    }
    fetchAnswered(fetch);
}

void LoadMessageModel::getPingLunList(const std::shared_ptr<FeedFetch>& fetch) {
    // This request also checks canFetch. When it is skipped, it counts as answered but leaves
    // commentsStored off.
    if (!canFetch() || !m_canReaload) {
        fetchAnswered(*fetch);
        return;
    }
    GetMoreCommentRequest request;
    request.ssid = Util::getCurrentUserInfo()->ssid();
    // Posts read from the cache carry no comment cursor: each asks for its newest comments.
    for (const auto& postId : fetch->postIds)
        request.posts.push_back({postId, ""});
    send(request, completion([fetch](LoadMessageModel& self,
                                     const Value& json) { self.commentsAnswered(*fetch, json); },
                             [fetch](LoadMessageModel& self, const std::string&) {
                                 self.post(CircleNotifications::kRequestTimedOut);
                                 self.fetchAnswered(*fetch);
                             }));
}

void LoadMessageModel::commentsAnswered(FeedFetch& fetch, const Value& json) {
    const auto answer = readAnswer(GetMoreCommentRequest::read(json));
    if (!answer || answer->code.err != 0) {
        post(CircleNotifications::kRequestTimedOut);
    } else if (m_canReaload) {
        auto cache = CircleCache::current();
        cache.batch([&] {
            for (auto entry = answer->entries.rbegin(); entry != answer->entries.rend(); ++entry)
                for (const Value& comment : entry->comments)
                    cache.storeComment(entry->postId, comment);
        });
        // Set only when comments were stored. Without it, fetchAnswered ends the fetch without a
        // word once both requests have answered.
        fetch.commentsStored = true;
    }
    fetchAnswered(fetch);
}

void LoadMessageModel::fetchAnswered(FeedFetch& fetch) {
    // For example, praise answers first and waiting goes from 2 to 1, so nothing happens; comments
    // answer next, waiting reaches 0 with commentsStored set, and the road goes on. If the
    // comments failed or were skipped, the count still reaches zero but the delegate never hears.
    if (--fetch.waiting > 0 || !fetch.commentsStored) return;
    // A page that no longer follows the lists (they were read whole meanwhile) ends as a
    // whole read does.
    if (!fetch.page || fetch.page->read != m_feedReads) {
        // A stale page's praisers were never loaded, because praiseListAnswered leaves them for
        // pages, so all praisers are reloaded before the whole-read tell.
        if (fetch.page) selectZanData();
        selectPingLun();
        return;
    }
    AppendedPage page = *fetch.page;
    // The page's praise and comment starts are the lists' sizes before appending: with 20 praise
    // records, the new ones begin at index 20.
    page.praisers = m_praiseArr.size();
    page.replies = m_replyArr.size();
    auto cache = CircleCache::current();
    for (const auto& postId : fetch.postIds)
        for (const Value& row : cache.praisersOf(postId))
            m_praiseArr.push_back(LoadPraiseInfo::initWithDict(row));
    for (const auto& postId : fetch.postIds)
        selectPingLunFor(postId);
    tellLoaded(page);
    m_isnetData = false;
}

void LoadMessageModel::praiseWFMessageBody(const WFMessageBody& body, bool /*isNeedNotification*/,
                                           std::function<void(int err)> success,
                                           std::function<void(const std::string& error)> failure) {
    BlogPraiseRequest request;
    request.ssid = Util::getCurrentUserInfo()->ssid();
    request.postId = body.postId;
    // Toggles the praise: a praised body asks to unpraise, and an unpraised body asks to praise.
    request.praise = !body.isFavour;
    // The body is copied with its lists shared: the answer reads the praisers as they are then.
    send(request, completion(
                      [body, success, failure](LoadMessageModel& self, const Value& json) {
                          self.praiseAnswered(json, body, success, failure);
                      },
                      [failure](LoadMessageModel&, const std::string& error) {
                          // Only a failed transport reaches failure here; server error codes go to
                          // success instead.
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
    // success hears the code of every readable answer, nonzero ones included, before the cache is
    // updated below.
    if (success) success(answer->code.err);

    auto cache = CircleCache::current();
    // With code 5, the post is deleted from the cache and its praise is left alone.
    if (answer->code.err == 5) {
        cache.deletePost(body.postId);
        return;
    }
    // Only err 0 with status 0 or 1 rewrites the post's praise list.
    if (answer->code.err != 0 || (answer->status != 0 && answer->status != 1)) return;

    const auto user = Util::getCurrentUserInfo();
    const Value own = Value::object(
        {{"nick", user->identity().nickname}, {"uid", user->identity().uid}, {"xm", user->identity().xm}});
    const std::int64_t ownUid = foundation::integerValueOfText(user->identity().uid);
    Value praisers = Value::array({});
    for (const FavourBody& praiser : *body.posterFavourInfo) {
        const Value entry = Value::object(
            {{"nick", praiser.favourNick}, {"uid", praiser.favourUid}, {"xm", praiser.favourXm}});
        // With status 1, every entry whose uid is numerically the user's is dropped, and one own
        // entry is added at the end. With status 0, only entries equal to own in nick, uid and xm
        // are dropped. For example, [A, me] stays [A, me] for status 1 and becomes [A] for status
        // 0, but an own entry stored under an older nick stays in the status 0 case.
        if (answer->status == 1 ? foundation::integerValueOfText(praiser.favourUid) != ownUid : entry != own)
            praisers.append(entry);
    }
    if (answer->status == 1) praisers.append(own);
    // The list is stored under the answer's post id, with the list's size as the count, in text.
    cache.setPraise(answer->postId, std::to_string(praisers.size()), praisers);
}

} // namespace school
