#pragma once

#include <memory>
#include <string>

namespace ui {
class ImageView;
}

// Pictures from the file server into image views, with the placeholder shown until the
// download ends. The download carries the session's Basic credentials.
class ImageLoading {
public:
    static void loadFileServerImage(const std::shared_ptr<ui::ImageView>& view, const std::string& key,
                                    const std::string& placeholder, const std::string& logLine, bool highPriority);
};
