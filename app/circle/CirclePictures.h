#pragma once

#include <memory>
#include <string_view>

namespace graphics {
class Image;
}

namespace school {

// The circle's pictures of the application package (scripts/make-circle-pictures.py draws
// those that are the circle's own). A name given from elsewhere reaches a picture only
// through this fixed table, never as a file name of its own.
struct CirclePictures {
    static constexpr const char* kReply = "reply-5.png";
    static constexpr const char* kFavour = "favour-4.png";
    static constexpr const char* kFavoured = "favour-5.png";
    static constexpr const char* kPraiseBubble = "bg_01.png";
    static constexpr const char* kDelete = "deleteImage-01.png";
    // Head pictures until the poster's own has come: the hidden one handed to the page, and
    // the one the cell shows.
    static constexpr const char* kHeadPlaceholder = "ic_head.png";
    static constexpr const char* kCellHeadPlaceholder = "icon_head.png";
    static constexpr const char* kPicturePlaceholder = "btn_picture_unchecked.png";
    static constexpr const char* kCoverPhone = "friend_background_iphone.png";
    static constexpr const char* kCoverPad = "friend_background_ipad.png";
    static constexpr const char* kShade = "friend_shade.png";
    static constexpr const char* kHeaderHead = "friend_headimg.png";
    // The reply bar's send button.
    static constexpr const char* kReplyButton = "friend_replybutton.png";

    // The picture of one of the names above; null for any other name.
    static std::shared_ptr<graphics::Image> named(std::string_view name);
};

} // namespace school
