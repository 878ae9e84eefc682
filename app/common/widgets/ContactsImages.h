#pragma once

#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
}

namespace school {

// Pictures of the people lists' rows. Every picture goes through the image downloader,
// local ones too: a reused cell may still wait for the head picture of the row it showed
// before, which must not land on its new row.
class ContactsImages {
public:
    ContactsImages() = delete;

    // Shows a local picture (or none) and drops any download the view waited for.
    static void showImage(const std::shared_ptr<ui::ImageView>& view, std::shared_ptr<graphics::Image> image);
    // The picture stored under the file key on the file server, the placeholder until it has
    // come; asked again even after a failure, ahead of other downloads.
    static void loadHeadPicture(const std::shared_ptr<ui::ImageView>& view, const foundation::Value& key,
                                const std::string& placeholder);
    // Records the head-picture key of a user (Util::setIconKey), which rewrites the whole
    // map file; rows are drawn again and again with the same key, so only a new key is
    // written.
    static void rememberIconKey(const foundation::Value& key, const foundation::Value& uid);
};

} // namespace school
