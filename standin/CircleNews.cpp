/*
 * Pushes circle news over the long connection, doing nothing when the context has no socket.
 * newPost asks the circle for the post's poster and, for each user online, its access, announcing
 * type 1 to those who see it; newReaction announces type 2 to the post's poster alone.
 */
#include "standin/CircleNews.h"

#include "standin/Circle.h"
#include "standin/Directory.h"
#include "standin/RouteContext.h"

namespace standin {

using foundation::Value;

namespace {

constexpr int kCircleNewsCode = 605;
constexpr int kCircleNewPost = 1;
constexpr int kCircleOwnPostNews = 2;

void announceCircleNews(LongConnectionAdmin& socket, std::int64_t uid, int type) {
    // Only a user online is reached; the others see the addition with their next pull.
    (void)socket.push(uid, kCircleNewsCode, Value::array({Value::object({{"type", type}})}));
}

} // namespace

void CircleNews::newPost(const RouteContext& context, std::int64_t postId) {
    if (!context.socket) return;
    const Circle circle(context.store);
    const auto poster = circle.posterOf(postId);
    // poster is an optional: for a post that is gone it holds nothing, so the comparison holds for
    // every uid and access alone decides.
    for (const std::int64_t uid : context.socket->onlineUsers())
        if (uid != poster && circle.access(uid, postId) == Circle::Access::Visible)
            announceCircleNews(*context.socket, uid, kCircleNewPost);
}

void CircleNews::newReaction(const RouteContext& context, std::int64_t actor, std::int64_t postId) {
    if (!context.socket) return;
    const auto poster = Circle(context.store).posterOf(postId);
    // No poster (a gone post) or the poster reacting to their own post means nobody hears
    // anything.
    if (poster && *poster != actor) announceCircleNews(*context.socket, *poster, kCircleOwnPostNews);
}

} // namespace standin
