#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace foundation {
class Database;
}

namespace school {

// The circle cache: the tables Blog (the feed's posts), personalBlog (the posts of the
// people whose pages were loaded), coverImageBlog (each person's cover picture) and
// PingLunList (comments) of the per-user database. Every statement on them lives here, so
// that the pages and editors that write them agree on what a row means. Rows are never
// expired; values are bound as the server sent them (numbers as integers, texts as texts,
// lists as keyed archives). Without an open database every write does nothing and every read
// finds nothing. Main thread only.
class CircleCache {
public:
    explicit CircleCache(std::shared_ptr<foundation::Database> db) : m_db(std::move(db)) {}
    // Over the signed-in user's database.
    static CircleCache current();

    // Runs fn's writes as one write to disk (inside an open transaction, as part of it).
    void batch(const std::function<void()>& fn);

    // --- Posts
    // A feed item of "/blog/lookBlog" ({"postId", "uid", "xm", "nick", "icon", "topIcon",
    // "range", "content", "files", "sendTime"}): the post's row takes the item's columns and
    // the state "1", keeping its praise; every cached post of the poster takes the newest
    // nickname, head picture and cover; the poster's cover is remembered.
    void storeFeedPost(const foundation::Value& item);
    // An item of one person's page: its personalBlog row, and the poster's cover.
    void storePersonPost(const foundation::Value& item);
    // A whole Blog row, replacing one of the same id (a post composed here).
    void insertBlogRow(const foundation::Value& postId, const foundation::Value& uid,
                       const foundation::Value& xm, const foundation::Value& nick,
                       const foundation::Value& icon, const foundation::Value& coverImg,
                       const foundation::Value& range, const foundation::Value& content,
                       const foundation::Value& files, const foundation::Value& isSuccess,
                       const foundation::Value& sendTime);
    void insertPersonalBlogRow(const foundation::Value& postId, const foundation::Value& uid,
                               const foundation::Value& xm, const foundation::Value& nick,
                               const foundation::Value& icon, const foundation::Value& range,
                               const foundation::Value& content, const foundation::Value& files,
                               const foundation::Value& sendTime);
    // The praise count and the praisers (a list of {"nick", "uid", "xm"}; anything else
    // stores none) of a feed post.
    void setPraise(const foundation::Value& postId, const foundation::Value& rateCnt,
                   const foundation::Value& praisers);
    // Removes the post from both post tables; its comments stay.
    void deletePost(const foundation::Value& postId);
    // An own post composed here took the server's id, send time and file keys (a list).
    void markPublished(const std::string& temporaryId, const std::string& postId, const std::string& sendTime,
                       const foundation::Value& files);
    // An own post's send state ("2" failed) and the time of its last sending.
    void setSendState(const std::string& postId, const std::string& isSuccess);
    void setSendTime(const std::string& postId, const std::string& sendTime);

    // --- The signed-in user's own profile, after the service has taken a change
    // The new nickname on the user's feed posts and comments.
    void setOwnNick(const foundation::Value& uid, const std::string& nick);
    // The new full name on the user's feed posts.
    void setOwnFullName(const foundation::Value& uid, const std::string& xm);
    // The new head picture key on the user's feed posts.
    void setOwnIcon(const foundation::Value& uid, const std::string& icon);
    // The new cover key on the user's feed posts and in the cover table.
    void setOwnCover(const foundation::Value& uid, const std::string& coverImg);

    // --- Comments
    // One comment row; a comment of the same id, or of the same author and send time,
    // is replaced.
    void insertComment(const foundation::Value& postId, const foundation::Value& pinglunId,
                       const foundation::Value& uid, const foundation::Value& xm,
                       const foundation::Value& nick, const foundation::Value& content,
                       const foundation::Value& sendTime);
    // A comment of "/blog/GetMoreComment" ({"id", "uid", "xm", "nick", "content", "sendTime"}).
    void storeComment(const foundation::Value& postId, const foundation::Value& comment);

    // --- Reads, newest first by the date and then the time of day of "sendTime" (a time that
    // is no date comes last; equal times in the table's order).
    // The feed's posts as dictionaries of texts: "postId", "uid", "content" ("" for none),
    // "icon", "coverImg" (""), "sendTime", "range", "nick" (""), "xm", "isSuccess" (""),
    // "files" (the list of file keys); a key of a NULL column without a default is left out.
    std::vector<foundation::Value> feedPosts();
    // The feed post of that id as feedPosts() gives it; nothing when the feed holds none.
    std::optional<foundation::Value> feedPost(const std::string& postId);
    // One person's posts, the same without "coverImg" and "isSuccess".
    std::vector<foundation::Value> personPosts(const std::string& uid);
    // Every praiser of the feed's posts, post by post: {"postId", "rateCnt", "nick", "uid", "xm"}.
    std::vector<foundation::Value> feedPraisers();
    // The praisers of one feed post, the same way.
    std::vector<foundation::Value> praisersOf(const std::string& postId);
    // The newest 100 comments of a post: {"postId" (as asked), "content" (left out when the
    // row has none), "idNum", "nick" (""), "sendTime", "uid", "xm"}.
    std::vector<foundation::Value> comments(const std::string& postId);
    // Whether the feed holds a post of that id.
    bool hasFeedPost(const std::string& postId);
    // The cover picture key last seen for the person, "" for none.
    std::string coverImage(const std::string& uid);
    // The same, nothing when no cover was ever seen for the person ("" for an empty one).
    std::optional<std::string> cachedCoverImage(const std::string& uid);

    static constexpr int kCommentsPerPost = 100;

private:
    void run(const char* sql, const std::vector<foundation::Value>& values);
    std::vector<foundation::Value> query(const char* sql, const std::vector<foundation::Value>& values = {});

    std::shared_ptr<foundation::Database> m_db;
};

} // namespace school
