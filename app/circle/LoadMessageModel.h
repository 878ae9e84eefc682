#pragma once

#include "circle/LoadPraiseInfo.h"
#include "circle/LoadReplyDO.h"
#include "circle/MessageDO.h"
#include "circle/WFMessageBody.h"
#include "platform/foundation/Value.h"
#include "platform/net/HttpTransport.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace school {

class LoadDataDelegate;

// The circle data model: pages through the circle server by post ids for the feed and for
// one person's posts, writes every answer into the circle cache, rebuilds its lists from the
// cache, fetches the praise lists and comments of the feed's posts and praises posts. The
// circle tab hears of results through its delegate, one person's page through the
// notifications of CircleNotifications. One instance per environment; main thread only.
//
// A page of older feed posts costs what its own posts cost (one without posts, nothing): its
// posts are added at the end of the lists and only their praise and comments are asked for
// (the delegate learns where they begin from appendedPage()); the lists are read whole at the
// first display, at a refresh and whenever a page does not simply follow them. A refresh asks
// again for the praise and comments of every post shown, also when the server has no newer
// post.
//
// A user id of "" stands for the feed throughout.
class LoadMessageModel : public std::enable_shared_from_this<LoadMessageModel> {
public:
    // Paging ids of one page: the smallest and the largest id of the posts it last read.
    struct PagingIds {
        std::optional<std::int64_t> after;
        std::optional<std::int64_t> before;
        bool operator==(const PagingIds&) const = default;
        // Widens the range to hold a server's id.
        void include(std::int64_t id) {
            after = after ? std::min(*after, id) : id;
            before = before ? std::max(*before, id) : id;
        }
    };

    // A page of the feed added at the end of the lists: its posts, praisers and comments are
    // the lists' items from these positions on.
    struct AppendedPage {
        std::uint64_t read = 0; // the whole read of the feed's lists the page follows
        std::size_t messages = 0;
        std::size_t praisers = 0;
        std::size_t replies = 0;
    };

    // The environment's one model.
    static std::shared_ptr<LoadMessageModel> sharedModel();
    // getBlogWithType on the shared model.
    static void loadDataWithType(int type, const std::string& uid);

    // Asks "/blog/lookBlog" for a page: type 0 refreshes (the newest posts and those newer
    // than the page's newest), any other type loads more (those older than its oldest).
    void getBlogWithType(int type, const std::string& uid);
    // Rebuilds the feed's posts or the person's from the cache and decides what to fetch.
    void selectBlogDataWithUid(const std::string& uid);
    // Rebuilds the praisers of the feed's posts from the cache.
    void selectZanData();
    // Rebuilds the comments of the posts last read and tells the delegate.
    void selectPingLun();
    // Appends a post's cached comments to the comment list.
    void selectPingLunFor(const std::string& postId);
    // Praises the post, or withdraws the user's praise when it has one; success hears the
    // answer's "err" (5: the post is gone, and it leaves the cache), failure the transport's
    // error. The flag is kept for callers and changes nothing.
    void praiseWFMessageBody(const WFMessageBody& body, bool isNeedNotification,
                             std::function<void(int err)> success,
                             std::function<void(const std::string& error)> failure);

    const std::vector<MessageDO>& messageArr() const { return m_messageArr; }
    const std::vector<LoadPraiseInfo>& praiseArr() const { return m_praiseArr; }
    const std::vector<LoadReplyDO>& replyArr() const { return m_replyArr; }
    const std::vector<MessageDO>& personMessageArr() const { return m_personMessageArr; }
    // The post ids the last cache read found (the feed's or a person's), in order.
    const std::vector<std::string>& postIdArray() const { return m_postIdArray; }
    // The paging ids of a page ("" the feed); none before its first read that found posts.
    PagingIds pagingIds(const std::string& uid) const;
    // While the delegate hears loadCircleDataSucess: the feed page just added at the end of
    // the lists, or nothing when the lists were read whole.
    const std::optional<AppendedPage>& appendedPage() const { return m_appendedPage; }
    // How many times the feed's lists have been read whole.
    std::uint64_t feedReads() const { return m_feedReads; }

    // While off, answers of the three fetches are dropped unread; the pages set it.
    bool canReaload() const { return m_canReaload; }
    void setCanReaload(bool canReaload) { m_canReaload = canReaload; }
    // On from a stored "/blog/lookBlog" answer until the read that follows it has ended.
    bool isnetData() const { return m_isnetData; }
    void setDelegate(std::weak_ptr<LoadDataDelegate> delegate) { m_delegate = std::move(delegate); }

private:
    struct FeedFetch;
    using Answered = std::function<void(LoadMessageModel& self, const foundation::Value& json)>;
    using Failed = std::function<void(LoadMessageModel& self, const std::string& error)>;
    // The completion of a request: a transport failure is logged and goes to `failed`, an
    // answer to `answered`; nothing once the model is gone.
    net::HttpTransport::Completion completion(Answered answered, Failed failed);
    void lookBlogAnswered(const foundation::Value& json, const std::string& uid, int type);
    // Adds a page of older posts, just stored, at the end of the feed's lists; false when it
    // does not simply follow them (the lists are then read whole).
    bool appendFeedPage(const std::vector<std::string>& postIds);
    // Asks for the praise lists and the newest comments of the fetch's posts.
    void getZanList(const std::shared_ptr<FeedFetch>& fetch);
    void getPingLunList(const std::shared_ptr<FeedFetch>& fetch);
    void praiseListAnswered(FeedFetch& fetch, const foundation::Value& json);
    void commentsAnswered(FeedFetch& fetch, const foundation::Value& json);
    // One of the fetch's two answers has been handled; the road ends with the second.
    void fetchAnswered(FeedFetch& fetch);
    void praiseAnswered(const foundation::Value& json, const WFMessageBody& body,
                        const std::function<void(int err)>& success,
                        const std::function<void(const std::string& error)>& failure);
    void post(const char* name);
    void tellLoadFailed();
    void tellLoaded(std::optional<AppendedPage> page = std::nullopt);

    std::vector<std::string> m_postIdArray;
    // Whether the last cache read was the feed's (else a person's).
    bool m_feedReadLast = false;
    std::uint64_t m_feedReads = 0;
    std::optional<AppendedPage> m_appendedPage;
    std::map<std::string, PagingIds> m_paging;
    bool m_isnetData = false;
    bool m_canReaload = false;
    std::weak_ptr<LoadDataDelegate> m_delegate;
    std::vector<MessageDO> m_messageArr;
    std::vector<LoadPraiseInfo> m_praiseArr;
    std::vector<LoadReplyDO> m_replyArr;
    std::vector<MessageDO> m_personMessageArr;
};

} // namespace school
