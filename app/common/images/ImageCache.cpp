/*
 * Keeps pictures by URL at two levels: decoded images in an in-memory least-recently-used map,
 * whose cost is counted as four bytes per pixel, and the raw downloaded bytes in one file per URL
 * under the directory. A disk hit is decoded and promoted to memory, so the next lookup of that
 * URL is a memory hit; store writes both levels at once. m_order lists URLs newest first, and each
 * entry holds its own position in that list, so a hit moves it to the front and eviction drops
 * from the back without searching.
 */
#include "common/images/ImageCache.h"

#include "platform/core/Log.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/Image.h"

#include <openssl/evp.h>

namespace school {

namespace {

// The file name of a URL is its SHA-256 digest written out by crypto::hex, so every URL maps to a
// name of the same length.
std::string sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    return crypto::hex(foundation::Data(digest, digest + length));
}

// Four bytes per pixel: a 2048 by 2048 picture costs 16 MiB, so the default 48 MiB limit holds
// three of them.
std::size_t costOf(const graphics::Image& image) {
    return static_cast<std::size_t>(image.pixelWidth()) * static_cast<std::size_t>(image.pixelHeight()) * 4;
}

} // namespace

ImageCache::ImageCache(std::string directory, std::size_t memoryLimitBytes)
    : m_directory(std::move(directory)), m_limit(memoryLimitBytes) {}

std::string ImageCache::defaultDirectory() {
    return foundation::Paths::cachesDirectory() + "/images";
}

std::string ImageCache::pathForURL(const std::string& url) const {
    return m_directory + "/" + sha256Hex(url);
}

std::shared_ptr<graphics::Image> ImageCache::imageFromMemory(const std::string& url) {
    auto it = m_entries.find(url);
    if (it == m_entries.end()) return nullptr;
    // Moves the entry's list node to the front without copying it, so the iterator stored in the
    // entry stays valid.
    m_order.splice(m_order.begin(), m_order, it->second.position);
    return it->second.image;
}

std::shared_ptr<graphics::Image> ImageCache::imageFromDisk(const std::string& url) {
    const std::string path = pathForURL(url);
    if (!foundation::FileManager::exists(path)) return nullptr;
    auto bytes = foundation::FileManager::readFile(path);
    if (!bytes) {
        core::Log::line(bytes.error().message);
        return nullptr;
    }
    // Decoding is capped at kMaxPicturePixels, just as it is for a fresh download.
    auto image = graphics::Image::decodeWithin(bytes->data(), bytes->size(), kMaxPicturePixels);
    if (!image) {
        (void)foundation::FileManager::remove(path);
        return nullptr;
    }
    storeInMemory(url, *image);
    return *image;
}

void ImageCache::storeInMemory(const std::string& url, std::shared_ptr<graphics::Image> image) {
    if (!image) return;
    // A URL stored again replaces its old entry, so its cost is not counted twice.
    if (auto it = m_entries.find(url); it != m_entries.end()) {
        m_cost -= it->second.cost;
        m_order.erase(it->second.position);
        m_entries.erase(it);
    }
    const std::size_t cost = costOf(*image);
    m_order.push_front(url);
    m_entries.emplace(url, Entry{std::move(image), cost, m_order.begin()});
    m_cost += cost;
    evict();
}

core::Status ImageCache::store(const std::string& url, std::shared_ptr<graphics::Image> image,
                               const foundation::Data& bytes) {
    storeInMemory(url, std::move(image));
    if (auto made = foundation::FileManager::createDirectories(m_directory); !made) return made;
    // A cache of what the server gives again: atomic, not flushed (a damaged file is
    // dropped when read).
    return foundation::FileManager::writeFileAtomically(pathForURL(url), bytes, 0600,
                                                        foundation::FileManager::Durability::Unsynced);
}

void ImageCache::evict() {
    // The newest picture stays even when it alone is over the limit: it is on screen.
    while (m_cost > m_limit && m_order.size() > 1) {
        // The back of m_order is the least recently used URL, and every listed URL has an entry,
        // because each method that changes one of the two changes the other with it.
        auto it = m_entries.find(m_order.back());
        m_cost -= it->second.cost;
        m_entries.erase(it);
        m_order.pop_back();
    }
}

void ImageCache::remove(const std::string& url) {
    if (auto it = m_entries.find(url); it != m_entries.end()) {
        m_cost -= it->second.cost;
        m_order.erase(it->second.position);
        m_entries.erase(it);
    }
    core::Log::failed(foundation::FileManager::remove(pathForURL(url)));
}

void ImageCache::clearMemory() {
    m_entries.clear();
    m_order.clear();
    m_cost = 0;
}

core::Status ImageCache::clearDisk() {
    return foundation::FileManager::remove(m_directory);
}

} // namespace school
