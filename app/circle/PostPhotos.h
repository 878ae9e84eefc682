#pragma once

#include "circle/WFMessageBody.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class ImageView;
}

namespace school {

// The photo browser over a post's pictures, opened at one of them. A file key is shown from
// its address on the file server, with its picture view's image until it has come; a picture
// of a post still being sent has no address and is shown from its view.
struct PostPhotos {
    // The address of a file key on the file server.
    static std::string address(const std::string& key);
    // A picture into its view in a post's grid: shown at once when it is in memory, else
    // loaded from the file server (failed loads retried, ahead of the queue) with the grid's
    // placeholder until it has come.
    static void load(const std::shared_ptr<ui::ImageView>& view, const PostImage& picture);
    static void show(const std::vector<PostImage>& pictures,
                     const std::vector<std::shared_ptr<ui::ImageView>>& views, std::size_t index,
                     bool logAddresses = false);
};

} // namespace school
