#include "standin/CircleRoutes.h"

#include "platform/foundation/Text.h"
#include "standin/Circle.h"
#include "standin/CircleNews.h"
#include "standin/JsonRoutes.h"
#include "standin/RateLimit.h"
#include "standin/RouteContext.h"
#include "standin/Store.h"
#include "standin/Wire.h"

namespace standin {

using foundation::Value;

namespace {

constexpr int kNotVisible = 1;
constexpr int kUnknownUser = 2;
constexpr int kPostGone = 5;
constexpr int kCommentPostGone = 2;
constexpr int kNotOwnPost = 1;
// What the compose page and the comment bars let a user send: 240 characters (one that starts
// before the end stays whole), nine pictures.
constexpr std::size_t kMostCircleCharacters = 240;
constexpr std::size_t kMostPostPictures = 9;
// A character as people see it may stack any number of combining marks: the bytes are bounded
// too, far above 240 of the longest emoji sequences, so that no text costs every reader its
// memory to draw.
constexpr std::size_t kMostCircleTextBytes = 16 * 1024;

bool fitsCircleText(const std::string& text) {
    return text.size() <= kMostCircleTextBytes &&
           foundation::text::graphemeCount(text) <= kMostCircleCharacters;
}

// A user's posts and comments together are bounded in time, so that no script fills the store.
bool mayAddToCircle(const Call& call) {
    return !call.context.circleAdditions.take(userKey(call));
}

// A paging id names a post when it is a positive id; "-1", "" and 0 name none.
std::optional<std::int64_t> postIdIn(const Value& v) {
    const auto id = readId(v);
    return id && *id > 0 ? id : std::nullopt;
}

// The posts a list request names, each checked against what the caller may see: a post the
// caller may not see refuses the whole request; a post that is gone is left out (the
// client's cache keeps posts the server deleted).
struct ListedPosts {
    std::vector<std::pair<std::int64_t, Value>> posts; // id and its element
    std::optional<core::Result<Value>> refusal;
};

ListedPosts listedPosts(const Call& call) {
    const Circle circle(call.context.store);
    const std::int64_t caller = call.uid;
    ListedPosts out;
    const Value& list = call.body["data"]["list"];
    if (!list.isArray()) {
        out.refusal = core::Result<Value>(badInput("\"data\".\"list\" must be a list"));
        return out;
    }
    if (!call.context.store.userByUid(caller)) {
        out.refusal = core::Result<Value>(errOnly(kUnknownUser));
        return out;
    }
    for (const Value& element : list.items()) {
        const auto id = readId(element["postId"]);
        if (!id) {
            out.refusal = core::Result<Value>(badInput("each element needs a \"postId\""));
            return out;
        }
        switch (circle.access(caller, *id)) {
        case Circle::Access::Hidden:
            out.refusal = core::Result<Value>(errOnly(kNotVisible));
            return out;
        case Circle::Access::Gone:
            continue;
        case Circle::Access::Visible:
            out.posts.emplace_back(*id, element);
        }
    }
    return out;
}

// {"data": {"uid", "userType", "beforeId", "afterId"}} -> {"err": 0, "data": {"list": [post]}}:
// the feed (uid "") or one person's posts, as the caller may see them; both ids "-1" the
// newest 10, a numeric "afterId" the 10 older, else a numeric "beforeId" all newer; a page
// without posts is an empty list. The session says who asks: "userType" is not read.
core::Result<Value> lookBlog(const Call& call) {
    const Value& data = call.body["data"];
    Circle::PageRequest request;
    if (!data["uid"].isNil() && data["uid"].stringValue() != "") {
        request.poster = readId(data["uid"]);
        if (!request.poster) return badInput("\"data\".\"uid\" must be a user id or \"\"");
    }
    request.olderThan = postIdIn(data["afterId"]);
    if (!request.olderThan) request.newerThan = postIdIn(data["beforeId"]);
    auto list = Circle(call.context.store).page(call.uid, request);
    if (!list) return serverFailure(list.error().message);
    return errWith(0, "data", Value::object({{"list", list.value()}}));
}

// {"data": {"list": [{"postId"}]}} -> {"err": 0, "data": {"list": [{"postId", "rateCnt", "list":
// [{"uid", "xm", "nick"}]}]}}; 1 a post the caller may not see, 2 an unknown user.
core::Result<Value> getMorePraiseComment(const Call& call) {
    auto listed = listedPosts(call);
    if (listed.refusal) return *listed.refusal;
    const Circle circle(call.context.store);
    Value list = Value::array({});
    for (const auto& [id, element] : listed.posts) {
        auto praise = circle.praise(id);
        if (!praise) return serverFailure(praise.error().message);
        list.append(praise.value());
    }
    return errWith(0, "data", Value::object({{"list", list}}));
}

// {"data": {"list": [{"postId", "afterId"}]}} -> {"err": 0, "data": {"list": [{"postId", "list":
// [comment]}]}}: "afterId" "" or 0 the newest 20, a comment id the 20 before it, newest first;
// 1 and 2 as above.
core::Result<Value> getMoreComment(const Call& call) {
    auto listed = listedPosts(call);
    if (listed.refusal) return *listed.refusal;
    const Circle circle(call.context.store);
    Value list = Value::array({});
    for (const auto& [id, element] : listed.posts) {
        auto comments = circle.comments(id, postIdIn(element["afterId"]));
        if (!comments) return serverFailure(comments.error().message);
        list.append(comments.value());
    }
    return errWith(0, "data", Value::object({{"list", list}}));
}

// {"data": {"postId", "status": "true" | "false"}} -> {"err": 0, "data": {"status": 1 | 0,
// "postId"}}: praises the post (news for its poster) or withdraws the caller's praise; 5 a post
// that is gone, 1 one the caller may not see.
core::Result<Value> praisePost(const Call& call) {
    const Value& data = call.body["data"];
    const auto id = readId(data["postId"]);
    if (!id) return badInput("\"data\".\"postId\" must be a post id");
    const std::string status = data["status"].isText() ? data["status"].text() : "";
    if (status != "true" && status != "false")
        return badInput("\"data\".\"status\" must be \"true\" or \"false\"");
    const Circle circle(call.context.store);
    switch (circle.access(call.uid, *id)) {
    case Circle::Access::Gone:
        return errOnly(kPostGone);
    case Circle::Access::Hidden:
        return errOnly(kNotVisible);
    case Circle::Access::Visible:
        break;
    }
    const bool praised = status == "true";
    const auto isNew = circle.setPraise(call.uid, *id, praised);
    if (!isNew) return serverFailure(isNew.error().message);
    if (*isNew) CircleNews::newReaction(call.context, call.uid, *id);
    return errWith(0, "data", Value::object({{"status", praised ? 1 : 0}, {"postId", *id}}));
}

// {"data": {"range": [codes], "content", "files": [file keys], "hash"}} -> {"err": 0, "data":
// {"postId", "sendTime"}}: a new post of the caller, announced to its audience online. A range of
// [0] is a post the poster alone sees; a post needs a text of at most 240 characters (16 KiB) or a picture,
// at most nine, each a picture the poster uploaded.
core::Result<Value> publishBlog(const Call& call) {
    const Value& data = call.body["data"];
    const Value& range = data["range"];
    if (!range.isArray()) return badInput("\"data\".\"range\" must be a list of codes");
    int audience = 0;
    const bool ownOnly =
        range.items().size() == 1 && range.items()[0].isInteger() && range.items()[0].integerValue() == 0;
    if (!ownOnly) {
        const auto bits = Circle::audienceOf(range);
        if (!bits) return refusedInput("\"range\" holds codes of 1, 2 and 4 only, or [0]");
        audience = *bits;
    }
    if (!data["content"].isText()) return badInput("\"data\".\"content\" must be a text");
    if (!data["hash"].isText()) return badInput("\"data\".\"hash\" must be a text");
    const Value& files = data["files"];
    if (!files.isArray()) return badInput("\"data\".\"files\" must be a list");
    if (files.size() > kMostPostPictures) return refusedInput("a post carries nine pictures at most");
    std::vector<std::string> keys;
    for (const Value& key : files.items()) {
        const auto file = key.isText() ? call.context.store.fileByKey(key.text()) : std::nullopt;
        // Only the poster's own pictures: another's chat picture or a voice file is no post's.
        if (!file || file->ownerUid != call.uid || file->contentType.rfind("image/", 0) != 0)
            return refusedInput("each file must be a picture the poster uploaded");
        keys.push_back(key.text());
    }
    if (keys.empty() && data["content"].text().empty()) return refusedInput("an empty post");
    if (!fitsCircleText(data["content"].text()))
        return refusedInput("a post's text is 240 characters and 16 KiB at most");
    if (!mayAddToCircle(call)) return refusedInput("too many posts and comments a minute");
    const std::string sendTime = Store::nowText();
    auto id = Circle(call.context.store).addPost(call.uid, audience, data["content"].text(), keys, sendTime);
    if (!id) return serverFailure(id.error().message);
    CircleNews::newPost(call.context, *id);
    return errWith(0, "data", Value::object({{"postId", *id}, {"sendTime", sendTime}}));
}

// {"data": {"postId" number, "content", "hash"}} -> {"err": 0, "data": {"commentId", "postId",
// "sendTime"}}: a comment of the caller on a post (at most 240 characters), news for its poster;
// 1 a post the caller may not see, 2 one that is gone.
core::Result<Value> commentPost(const Call& call) {
    const Value& data = call.body["data"];
    const auto id = readId(data["postId"]);
    if (!id) return badInput("\"data\".\"postId\" must be a post id");
    if (!data["content"].isText() || data["content"].text().empty())
        return badInput("\"data\".\"content\" must be a text");
    if (!data["hash"].isText()) return badInput("\"data\".\"hash\" must be a text");
    const Circle circle(call.context.store);
    switch (circle.access(call.uid, *id)) {
    case Circle::Access::Gone:
        return errOnly(kCommentPostGone);
    case Circle::Access::Hidden:
        return errOnly(kNotVisible);
    case Circle::Access::Visible:
        break;
    }
    if (!fitsCircleText(data["content"].text()))
        return refusedInput("a comment is 240 characters and 16 KiB at most");
    if (!mayAddToCircle(call)) return refusedInput("too many posts and comments a minute");
    const std::string time = Store::nowText();
    auto comment = circle.addComment(call.uid, *id, data["content"].text(), time);
    if (!comment) return serverFailure(comment.error().message);
    CircleNews::newReaction(call.context, call.uid, *id);
    return errWith(0, "data", Value::object({{"commentId", *comment}, {"postId", *id}, {"sendTime", time}}));
}

// {"data": {"postId" text}} -> {"err": 0}: deletes the caller's own post; 1 for any other post.
core::Result<Value> deletePost(const Call& call) {
    const auto id = readId(call.body["data"]["postId"]);
    if (!id) return badInput("\"data\".\"postId\" must be a post id");
    const Circle circle(call.context.store);
    if (circle.posterOf(*id) != call.uid) return errOnly(kNotOwnPost);
    if (auto s = circle.removePost(*id); !s) return serverFailure(s.error().message);
    return errOnly(0);
}

} // namespace

void CircleRoutes::mount(const RouteContext& context) {
    JsonRoutes routes(context, context.http);
    routes.postWithSession("/v2/blog/lookBlog", ResultCodes{}, &lookBlog);
    routes.postWithSession("/v2/blog/GetMorePraiseComment", ResultCodes{}, &getMorePraiseComment);
    routes.postWithSession("/v2/blog/GetMoreComment", ResultCodes{}, &getMoreComment);
    routes.postWithSession("/v2/blog/praise", ResultCodes{}, &praisePost);
    routes.postWithSession("/v2.2/blog/publishBlog", ResultCodes{}, &publishBlog);
    routes.postWithSession("/v2/blog/CommentBlog", ResultCodes{}, &commentPost);
    routes.postWithSession("/v2/blog/deleBlog", ResultCodes{}, &deletePost);
}

} // namespace standin
