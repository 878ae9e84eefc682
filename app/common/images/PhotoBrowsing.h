#pragma once

#include "platform/ui/PhotoBrowser.h"

#include <cstddef>
#include <vector>

namespace school {

// A full-screen look at pictures by their addresses, from the one at index on, over the key
// window; the image downloader brings each picture (with the session's credentials on the
// file server only).
namespace PhotoBrowsing {

void show(std::vector<ui::PhotoBrowserPhoto> photos, std::size_t index = 0);

} // namespace PhotoBrowsing

} // namespace school
