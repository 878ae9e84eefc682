/*
 * Loads a picture from the file server into an image view through the shared downloader, and
 * counts each request per environment.
 */
#include "common/images/ImageLoading.h"

#include "common/environment/AppEnvironment.h"
#include "common/images/ImageDownloader.h"
#include "common/session/AppConfig.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"

namespace school {

namespace {
// Held as the environment's single instance of State, so the count and the last address start
// afresh with each environment, such as each test's.
struct State {
    int requests = 0;
    std::string lastURL;
};
State& state() {
    return *AppEnvironment::current().instance<State>();
}
} // namespace

void ImageLoading::loadFileServerImage(const std::shared_ptr<ui::ImageView>& view, const std::string& key,
                                       const std::string& placeholder, const std::string& logLine,
                                       bool highPriority) {
    ++state().requests;
    // The address is the file server base followed by key, with nothing put between them.
    state().lastURL = foundation::format("%@%@", AppConfig::fileServer(), key);
    ImageOptions options;
    options.retryFailed = highPriority; // the cover asks for both, the head picture for neither
    options.highPriority = highPriority;
    // logLine is written when the load ends, whether it brought a picture or an error.
    ImageDownloader::shared().setImage(view, state().lastURL, graphics::Image::named(placeholder), options,
                                       [logLine](const ImageLoadResult&) { core::Log::line(logLine); });
}

int ImageLoading::requestCount() {
    return state().requests;
}
const std::string& ImageLoading::lastRequestURL() {
    return state().lastURL;
}

} // namespace school
