#pragma once

#include "platform/ui/IndexPath.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace graphics {
class Image;
}
namespace ui {
class ImageView;
class View;
} // namespace ui

namespace school {

class YMTextData;

// What a post cell (YMTableViewCell) and the post header view (DetailView) tell the page that
// owns them. Every operation does nothing unless the page overrides it. A row is the owner's
// index path, absent where the owner gave none; `cellIndex` is the cell's content view, whose
// superview is the cell (the header view passes none).
class cellDelegate {
public:
    virtual ~cellDelegate() = default;
    // A tap on a picture among these picture views (the header view's).
    virtual void
    showImageViewWithImageViews(const std::vector<std::shared_ptr<ui::ImageView>>& /*imageViews*/,
                                long /*index*/) {}
    // A tap on a comment line outside its names: the post's index and the comment's.
    virtual void clickRichText(long /*index*/, long /*replyIndex*/) {}
    // The copy command on a comment line: the page copies that comment's text.
    virtual void longClickRichText(const std::optional<ui::IndexPath>& /*idx*/, long /*replyIndex*/) {}
    // The poster's head picture or name: the post, the head picture shown (or its
    // placeholder while it loads).
    virtual void showUserAllAticlesWithInfo(const std::shared_ptr<YMTextData>& /*info*/,
                                            const std::shared_ptr<graphics::Image>& /*icon*/,
                                            const std::shared_ptr<ui::View>& /*cellIndex*/) {}
    // A name in the praise line or in a comment.
    virtual void clickedUserName(const std::string& /*uid*/, const std::shared_ptr<ui::View>& /*cellIndex*/) {
    }
    // The resend button of a failed post.
    virtual void repeatActionWith(const std::optional<ui::IndexPath>& /*idx*/) {}
    // An own post was not answered within its sending time, or was shown as sending while
    // the network was unreachable.
    virtual void sendFailureBlogWithPostId(const std::string& /*postId*/) {}
};

} // namespace school
