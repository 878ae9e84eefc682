#pragma once

#include <memory>
#include <string>

namespace ui {
class ImageView;
}

namespace school {

// Pictures from the file server into image views, with the placeholder shown until the
// download ends; the download carries the session's Basic credentials.
class ImageLoading {
public:
    static void loadFileServerImage(const std::shared_ptr<ui::ImageView>& view, const std::string& key,
                                    const std::string& placeholder, const std::string& logLine,
                                    bool highPriority);

    // Requests made so far in this environment and the address of the last one (file server
    // base + key).
    static int requestCount();
    static const std::string& lastRequestURL();
};

} // namespace school
