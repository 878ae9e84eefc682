/*
 * Routes every contact picture through the shared image downloader, so a reused view drops its
 * earlier request, and writes a user's head-picture key only when it differs from the one stored.
 */
#include "common/widgets/ContactsImages.h"

#include "common/images/ImageDownloader.h"
#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/foundation/Format.h"
#include "platform/ui/ImageView.h"

namespace school {

void ContactsImages::showImage(const std::shared_ptr<ui::ImageView>& view,
                               std::shared_ptr<graphics::Image> image) {
    // No address: the downloader forgets what the view waited for and shows the placeholder.
    ImageDownloader::shared().setImage(view, std::string(), std::move(image));
}

void ContactsImages::loadHeadPicture(const std::shared_ptr<ui::ImageView>& view, const foundation::Value& key,
                                     const std::string& placeholder) {
    // Failed addresses are retried and these loads go ahead of others.
    ImageOptions options;
    options.retryFailed = true;
    options.highPriority = true;
    // The address is the file server's prefix followed directly by the key's text.
    ImageDownloader::shared().setImage(view,
                                       foundation::format("%@%@", AppConfig::fileServer(), key.describe()),
                                       graphics::Image::named(placeholder), options);
}

void ContactsImages::rememberIconKey(const foundation::Value& key, const foundation::Value& uid) {
    if (key.isNil()) return; // nothing would be stored
    const auto user = Util::getCurrentUserInfo();
    // The stored key is looked up by the user id's text; an equal key skips the map-file rewrite.
    if (user->contacts().chatPersonIconDic[uid.describe()] == key) return;
    Util::setIconKey(key, uid);
}

} // namespace school
