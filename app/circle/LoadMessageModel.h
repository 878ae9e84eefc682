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
// A user id of "" stands for the feed throughout.
class LoadMessageModel : public std::enable_shared_from_this<LoadMessageModel> {
public:
    // Paging ids of one page: the smallest and the largest id of the posts it last read.
    struct PagingIds {
        std::optional<std::int64_t> after;
        std::optional<std::int64_t> before;
        bool operator==(const PagingIds&) const = default;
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
    // Asks for the praise lists of the feed's posts.
    void getZanList();
    // Asks for the newest comments of the feed's posts.
    void getPingLunList();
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

    // While off, answers of the three fetches are dropped unread; the pages set it.
    bool canReaload() const { return m_canReaload; }
    void setCanReaload(bool canReaload) { m_canReaload = canReaload; }
    // On from a stored "/blog/lookBlog" answer until the read that follows it has ended.
    bool isnetData() const { return m_isnetData; }
    void setDelegate(std::weak_ptr<LoadDataDelegate> delegate) { m_delegate = std::move(delegate); }

private:
    using Answered = std::function<void(LoadMessageModel& self, const foundation::Value& json)>;
    using Failed = std::function<void(LoadMessageModel& self, const std::string& error)>;
    // The completion of a request: a transport failure is logged and goes to `failed`, an
    // answer to `answered`; nothing once the model is gone.
    net::HttpTransport::Completion completion(Answered answered, Failed failed);
    void lookBlogAnswered(const foundation::Value& json, const std::string& uid);
    void praiseListAnswered(const foundation::Value& json);
    void commentsAnswered(const foundation::Value& json);
    void praiseAnswered(const foundation::Value& json, const WFMessageBody& body,
                        const std::function<void(int err)>& success,
                        const std::function<void(const std::string& error)>& failure);
    void post(const char* name);
    void tellLoadFailed();
    void tellLoaded();

    std::vector<std::string> m_postIdArray;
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
