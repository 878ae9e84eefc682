#pragma once

#include "circle/FavourBody.h"
#include "circle/SharedList.h"
#include "circle/WFReplyBody.h"

#include <memory>
#include <string>
#include <variant>

namespace graphics {
class Image;
}

namespace school {

// A picture of a post as it is shown: its file key for a post read from the cache, the
// picked picture itself for an own post that is not uploaded yet.
using PostImage = std::variant<std::string, std::shared_ptr<graphics::Image>>;

// One circle post as the pages show it. Texts are the post's own; the lists are shared by
// everyone who holds the post (copying a body shares them), so that a praise or a comment
// added on one page shows on every page holding the post. A new body has every list made and
// empty.
struct WFMessageBody {
    std::string posterImgstr;      // file key of the poster's head picture
    std::string posterCoverImgstr; // file key of the poster's cover picture; kept, not shown
    std::string posterNick;        // the poster's nickname, shown as the poster's name
    std::string posterIntro;       // nobody fills it; the cell reads it
    std::string posterContent;     // the raw text, emoticon tokens included
    SharedList<PostImage> posterPostImage = makeSharedList<PostImage>();
    // File keys of the pictures: the server's once published, the temporary keys before.
    SharedList<std::string> posterPostImgUrl = makeSharedList<std::string>();
    SharedList<std::string> posterFavour = makeSharedList<std::string>(); // praisers' names shown
    SharedList<FavourBody> posterFavourInfo = makeSharedList<FavourBody>();
    SharedList<WFReplyBody> posterReplies = makeSharedList<WFReplyBody>();
    bool isFavour = false;  // the signed-in user has praised the post
    std::string posterTime; // local time "yyyy-MM-dd HH:mm:ss"
    std::string posterUid;
    // The server's post id, or the temporary id ("-" and mmssSSS) of an own post not yet
    // published.
    std::string postId;
    std::string postRange; // audience codes joined by "," ("1" parents, "2" teachers, "4" students)
    SharedList<std::string> favourUidArray = makeSharedList<std::string>();
    SharedList<std::string> repliesUidArray = makeSharedList<std::string>(); // parallel to posterReplies
    // "1" sent, "0" being sent (in memory only), "2" failed.
    std::string isSuccess;
    // The audience codes as chosen on the compose page (a new own post only).
    SharedList<std::string> postRangArr = makeSharedList<std::string>();

    // Adds a praiser as the server's lists give them: counted always, named in the praise line
    // only when it has a name; own (the signed-in user's) marks the post praised.
    void addPraiser(FavourBody praiser, bool own);
    // Makes the post praised or not by the signed-in user, as the server's answer to the user's
    // praise says: a post already in that state stays as it is (a pull may have brought the
    // praise before its answer came). A withdrawal takes only the user's own entry: another
    // praiser may share the nickname.
    void setOwnPraise(bool praised, const std::string& uid, const std::string& nickname);
};

} // namespace school
