#pragma once

#include <cstdint>

namespace standin {

struct RouteContext;

// Circle news (605) to the users online whom an addition to the circle concerns, as the service
// sends it: a new post to everyone online who may see it but its poster ({"type": 1}, one new
// post: the client lights its circle dot), a comment or a praise to the poster of the post
// unless the poster made it ({"type": 2}: news of the poster's own post, which the client counts
// as no new post). Users offline hear nothing; they see the additions at their next pull.
struct CircleNews {
    static void newPost(const RouteContext& context, std::int64_t postId);
    static void newReaction(const RouteContext& context, std::int64_t actor, std::int64_t postId);
};

} // namespace standin
