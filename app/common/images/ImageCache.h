#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace graphics {
class Image;
}

namespace school {

// Where a picture came from.
enum class ImageCacheType { None, Memory, Disk };

// Pictures by URL: decoded images in memory (least recently used go first past a cost
// limit) and the downloaded bytes on disk, one file per URL, named by the SHA-256 of the
// URL so that no part of an address ever becomes a path. Main thread only.
class ImageCache {
public:
    // Decoded pixels kept in memory before the oldest pictures are dropped.
    static constexpr std::size_t kDefaultMemoryLimit = 48u * 1024 * 1024;
    // Pixels of a decoded picture at most: no screen shows more, and a small file of a huge
    // picture from a peer must not take hundreds of megabytes. Larger ones are decoded scaled
    // down (16 MiB at most).
    static constexpr long long kMaxPicturePixels = 2048LL * 2048;

    explicit ImageCache(std::string directory, std::size_t memoryLimitBytes = kDefaultMemoryLimit);
    // "images" under the caches directory of the current data root.
    static std::string defaultDirectory();

    const std::string& directory() const { return m_directory; }
    // The file that holds (or would hold) the bytes of url.
    std::string pathForURL(const std::string& url) const;

    std::shared_ptr<graphics::Image> imageFromMemory(const std::string& url);
    // Reads and decodes the file of url and keeps the picture in memory. A file that does
    // not decode is removed, so that the picture is fetched again.
    std::shared_ptr<graphics::Image> imageFromDisk(const std::string& url);

    void storeInMemory(const std::string& url, std::shared_ptr<graphics::Image> image);
    // Memory, and the bytes as they came on disk (readable by the user only).
    core::Status store(const std::string& url, std::shared_ptr<graphics::Image> image,
                       const foundation::Data& bytes);

    // The picture of url, from memory and disk.
    void remove(const std::string& url);
    void clearMemory();
    core::Status clearDisk();
    std::size_t memoryCost() const { return m_cost; }

private:
    struct Entry {
        std::shared_ptr<graphics::Image> image;
        std::size_t cost = 0;
        std::list<std::string>::iterator position;
    };
    void evict();

    std::string m_directory;
    std::size_t m_limit;
    std::size_t m_cost = 0;
    std::list<std::string> m_order; // most recently used first
    std::unordered_map<std::string, Entry> m_entries;
};

} // namespace school
