/*
 * Converts a post's praise and comment lists into plain values and writes such values back into a
 * post. praise and replies read through the post's list pointers, so these must be set; apply
 * writes through the same pointers, so every holder of the lists sees the change.
 */
#include "circle/PostNoticeInfo.h"

namespace school {

using foundation::Value;

namespace {

// Keeps the order of the texts.
Value textsValue(const std::vector<std::string>& texts) {
    Value list = Value::array({});
    for (const auto& text : texts)
        list.append(Value(text));
    return list;
}

std::vector<std::string> textsOf(const Value& list) {
    std::vector<std::string> texts;
    for (const Value& item : list.items())
        texts.push_back(item.stringValue());
    return texts;
}

} // namespace

// Each praiser's four fields go under their own keys, in list order.
Value PostNoticeInfo::praise(const WFMessageBody& body) {
    Value praisers = Value::array({});
    for (const FavourBody& p : *body.posterFavourInfo)
        praisers.append(Value::object(
            {{"nick", p.favourNick}, {"uid", p.favourUid}, {"xm", p.favourXm}, {"rateCnt", p.rateCnt}}));
    return Value::object({{"isFavour", body.isFavour},
                          {"names", textsValue(*body.posterFavour)},
                          {"favourUids", textsValue(*body.favourUidArray)},
                          {"praisers", praisers}});
}

Value PostNoticeInfo::replies(const WFMessageBody& body) {
    Value lines = Value::array({});
    for (const WFReplyBody& r : *body.posterReplies)
        lines.append(Value::object({{"replyid", r.replyid},
                                    {"replyUser", r.replyUser},
                                    {"replyUid", r.replyUid},
                                    {"repliedUser", r.repliedUser},
                                    {"replyInfo", r.replyInfo}}));
    return Value::object({{"replies", lines}, {"replyUids", textsValue(*body.repliesUidArray)}});
}

// Each half applies only when its array is present: a value with only "replies" leaves the praise
// untouched. The praise half replaces names, uids and the flag together with the praisers.
void PostNoticeInfo::apply(const Value& info, WFMessageBody& body) {
    if (info["praisers"].isArray()) {
        std::vector<FavourBody> praisers;
        for (const Value& p : info["praisers"].items())
            praisers.push_back({p["nick"].stringValue(), p["uid"].stringValue(), p["xm"].stringValue(),
                                p["rateCnt"].stringValue()});
        *body.posterFavourInfo = std::move(praisers);
        *body.posterFavour = textsOf(info["names"]);
        *body.favourUidArray = textsOf(info["favourUids"]);
        body.isFavour = info["isFavour"].boolValue();
    }
    if (info["replies"].isArray()) {
        std::vector<WFReplyBody> lines;
        // The aggregate follows the member order of the reply type, not the key order that replies
        // writes: replyUser first, replyid third.
        for (const Value& r : info["replies"].items())
            lines.push_back({r["replyUser"].stringValue(), r["replyUid"].stringValue(),
                             r["replyid"].stringValue(), r["repliedUser"].stringValue(),
                             r["replyInfo"].stringValue()});
        *body.posterReplies = std::move(lines);
        *body.repliesUidArray = textsOf(info["replyUids"]);
    }
}

} // namespace school
