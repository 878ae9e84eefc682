#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace foundation {
class Database;
}

namespace standin {

class Store;

// The circle: posts, their praise and their comments. A post's audience is a set of role bits
// (1 parents, 2 teachers, 4 students); a user sees a post whose audience holds one of the
// user's bits, and the user's own posts. On the wire the audience is its codes joined by ","
// ("1,2,4").
class Circle {
public:
    explicit Circle(Store& store) : m_store(store) {}

    enum class Access { Visible, Hidden, Gone };
    Access access(std::int64_t viewer, std::int64_t postId) const;

    // A page of posts the viewer may see, newest first, as "/blog/lookBlog" lists them: of
    // everybody (poster nothing) or of one poster. olderThan: the 10 just before that post;
    // else newerThan: all after it; neither: the newest 10.
    struct PageRequest {
        std::optional<std::int64_t> poster;
        std::optional<std::int64_t> olderThan;
        std::optional<std::int64_t> newerThan;
    };
    static constexpr int kPostsPerPage = 10;
    core::Result<foundation::Value> page(std::int64_t viewer, const PageRequest& request) const;

    // {"postId", "rateCnt", "list": [{"uid", "xm", "nick"}]}, praisers in the order they praised.
    core::Result<foundation::Value> praise(std::int64_t postId) const;
    // {"postId", "list": [{"id", "uid", "xm", "nick", "content", "sendTime"}]}: the 20 newest
    // comments, or the 20 just before the comment olderThan, newest first.
    static constexpr int kCommentsPerPage = 20;
    core::Result<foundation::Value> comments(std::int64_t postId,
                                             std::optional<std::int64_t> olderThan) const;

    // Praises a post, or withdraws the user's praise (a repeat changes nothing). True when this
    // call praised a post the user had not praised yet: the one praise to announce.
    core::Result<bool> setPraise(std::int64_t uid, std::int64_t postId, bool praised) const;

    // What the admin and the seeded school add. A time of "" is now.
    core::Result<std::int64_t> addPost(std::int64_t uid, int audience, const std::string& content,
                                       const std::vector<std::string>& files,
                                       const std::string& time = {}) const;
    core::Result<std::int64_t> addComment(std::int64_t uid, std::int64_t postId, const std::string& content,
                                          const std::string& time = {}) const;
    // Removes a post with its praise and comments (its poster's deletion, the admin's recall).
    core::Status removePost(std::int64_t postId) const;
    // The poster of a post; nothing for a post that is gone.
    std::optional<std::int64_t> posterOf(std::int64_t postId) const;

    // Seeds the fixture's "posts" (inside the seeding transaction on db): each {"from" account,
    // "audience" [codes], "time", "content", "pictures" (how many to draw), "praise" [accounts],
    // "comments" [{"from", "content", "time"}], "commentRun" {"count", "from" [accounts],
    // "start" time}}, in order, so that later posts get larger ids.
    core::Status seed(foundation::Database& db, const foundation::Value& posts,
                      const std::map<std::string, long long>& uids) const;

    // The audience bits of a list of codes ([1, 2] or "1,2"); nothing when a code is not 1, 2
    // or 4 or there is none.
    static std::optional<int> audienceOf(const foundation::Value& codes);

private:
    Store& m_store;
};

} // namespace standin
