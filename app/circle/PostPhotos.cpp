/*
 * Turns stored picture keys into full addresses on the file server, fills image views from either
 * a picture in memory or a key, and opens the photo browser over a post's pictures.
 */
#include "circle/PostPhotos.h"

#include "circle/CirclePictures.h"
#include "common/images/ImageDownloader.h"
#include "common/images/PhotoBrowsing.h"
#include "common/session/AppConfig.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "platform/ui/ImageView.h"

namespace school {

std::string PostPhotos::address(const std::string& key) {
    // The file server address with the key appended directly, with no separator added.
    return foundation::format("%@%@", AppConfig::fileServer(), key);
}

void PostPhotos::load(const std::shared_ptr<ui::ImageView>& view, const PostImage& picture) {
    // A picture already in memory is shown at once; only a key is downloaded, with a placeholder,
    // high priority and retries of failed addresses.
    if (const auto* image = std::get_if<std::shared_ptr<graphics::Image>>(&picture)) {
        view->setImage(*image);
        return;
    }
    ImageOptions options;
    options.retryFailed = true;
    options.highPriority = true;
    ImageDownloader::shared().setImage(view, address(std::get<std::string>(picture)),
                                       CirclePictures::named(CirclePictures::kPicturePlaceholder), options);
}

void PostPhotos::show(const std::vector<PostImage>& pictures,
                      const std::vector<std::shared_ptr<ui::ImageView>>& views, std::size_t index,
                      bool logAddresses) {
    std::vector<ui::PhotoBrowserPhoto> photos;
    // A picture held in memory gets an empty address, and pictures past the given views get no
    // view, so the lists may differ in length.
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const auto* key = std::get_if<std::string>(&pictures[i]);
        std::string url = key ? address(*key) : std::string();
        if (logAddresses) core::Log::line(foundation::format("photo.url:%@", url));
        photos.push_back({std::move(url), i < views.size() ? views[i] : std::weak_ptr<ui::ImageView>()});
    }
    PhotoBrowsing::show(std::move(photos), index);
}

} // namespace school
