/*
 * Opens a full-screen photo browser over the given pictures, starting at index, and hands the
 * loading of each picture to the shared image downloader.
 */
#include "common/images/PhotoBrowsing.h"

#include "common/images/ImageDownloader.h"

namespace school {

void PhotoBrowsing::show(std::vector<ui::PhotoBrowserPhoto> photos, std::size_t index) {
    // With no pictures, no browser is made or shown.
    if (photos.empty()) return;
    auto browser = std::make_shared<ui::PhotoBrowser>();
    browser->setPhotos(std::move(photos));
    browser->setCurrentPhotoIndex(index);
    browser->setImageLoader([](const std::shared_ptr<ui::ImageView>& view, const std::string& address,
                               std::shared_ptr<graphics::Image> placeholder) {
        // An empty address starts no download.
        if (!address.empty()) ImageDownloader::shared().setImage(view, address, std::move(placeholder));
    });
    browser->show();
}

} // namespace school
