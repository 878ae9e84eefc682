#pragma once

#include "circle/WFMessageBody.h"
#include "platform/foundation/Value.h"

namespace school {

// The "notiInfo" of a "praise" or "reply" feed-change notice: the post's praise or its comment
// lines as values. A page that holds the same post as an object of its own (the circle tab's
// row of a post opened from one person's page) takes them into its own post at once.
struct PostNoticeInfo {
    PostNoticeInfo() = delete;

    // {"isFavour", "names", "favourUids", "praisers": [{"nick", "uid", "xm", "rateCnt"}]}
    static foundation::Value praise(const WFMessageBody& body);
    // {"replies": [{"replyid", "replyUser", "replyUid", "repliedUser", "replyInfo"}], "replyUids"}
    static foundation::Value replies(const WFMessageBody& body);
    // Takes what the value carries into the post's lists, in place, so that every holder of
    // the lists sees it; anything else leaves the post as it is.
    static void apply(const foundation::Value& info, WFMessageBody& body);
};

} // namespace school
