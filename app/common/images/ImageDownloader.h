#pragma once

#include "common/images/ImageCache.h"
#include "platform/core/Result.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace graphics {
class Image;
}
namespace ui {
class Button;
class ImageView;
} // namespace ui

namespace school {

struct ImageOptions {
    // Ask again for a URL whose last download the server refused or that did not decode;
    // without it such a URL is not requested again while the downloader lives.
    bool retryFailed = false;
    // Start before the downloads already waiting for a free slot.
    bool highPriority = false;
};

struct ImageLoadResult {
    std::shared_ptr<graphics::Image> image; // null on failure
    std::optional<core::Error> error;
    ImageCacheType cacheType = ImageCacheType::None;
    std::string url;
};

// Pictures by URL into image views and buttons: the placeholder at once, the picture when
// it has come, from the memory cache, the disk cache or the network, in that order. One
// download per URL however many views wait for it. A view asked for another URL (a reused
// cell) no longer receives the earlier one, and nothing is delivered to a view that is
// gone. Main thread only; transfers run on the HTTP client's worker.
class ImageDownloader {
public:
    using Completion = std::function<void(const ImageLoadResult&)>;

    static constexpr double kTimeoutSeconds = 15.0;
    static constexpr std::size_t kDefaultMaxConcurrentDownloads = 6;

    // Without a transport the downloader makes an HTTP client of its own, trusting the
    // configured CA files.
    ImageDownloader(core::RunLoop& loop, std::shared_ptr<ImageCache> cache,
                    std::size_t maxConcurrentDownloads = kDefaultMaxConcurrentDownloads,
                    std::shared_ptr<net::HttpTransport> transport = nullptr);
    ~ImageDownloader(); // stops its downloads: no completion reaches it afterwards
    ImageDownloader(const ImageDownloader&) = delete;
    ImageDownloader& operator=(const ImageDownloader&) = delete;

    // The one downloader of the screens (the environment's), with the cache under the current
    // data root.
    static ImageDownloader& shared();

    // The request of a download: the time-out, and the session's Basic credentials unless
    // the address ends in "png", "jpg" or "jpeg" (the whole text, letter case as written).
    // The credentials go only to the file server, and only while there is a session id.
    static net::HttpOptions requestOptionsForURL(const std::string& url);

    void setImage(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                  std::shared_ptr<graphics::Image> placeholder = nullptr, ImageOptions options = {},
                  Completion completed = {});
    void setImage(const std::shared_ptr<ui::Button>& button, unsigned state, const std::string& url,
                  std::shared_ptr<graphics::Image> placeholder = nullptr, ImageOptions options = {},
                  Completion completed = {});
    void setBackgroundImage(const std::shared_ptr<ui::Button>& button, unsigned state, const std::string& url,
                            std::shared_ptr<graphics::Image> placeholder = nullptr, ImageOptions options = {},
                            Completion completed = {});

    const std::shared_ptr<ImageCache>& cache() const { return m_cache; }
    core::RunLoop& loop() const { return m_loop; }
    // Requests sent since the downloader was made.
    std::size_t downloadsStarted() const { return m_started; }
    // Downloads running or waiting for a slot.
    std::size_t pendingDownloads() const { return m_operations.size(); }

private:
    enum class Slot { View, ButtonImage, ButtonBackground };
    struct TargetKey {
        const void* target = nullptr;
        Slot slot = Slot::View;
        unsigned state = 0;
        bool operator<(const TargetKey& o) const {
            return std::tie(target, slot, state) < std::tie(o.target, o.slot, o.state);
        }
    };
    using Apply = std::function<void(const std::shared_ptr<graphics::Image>&)>;
    struct Waiter {
        TargetKey key;
        std::uint64_t token = 0;
        std::weak_ptr<void> target;
        Apply apply;
        Completion completed;
    };
    struct Binding {
        std::string url;
        std::uint64_t token = 0;
    };
    struct Operation {
        std::vector<Waiter> waiters;
        net::HttpTask task;
        bool running = false;
    };

    void load(TargetKey key, std::weak_ptr<void> target, Apply apply, const std::string& url,
              const std::shared_ptr<graphics::Image>& placeholder, ImageOptions options,
              Completion completed);
    // Drops the target's wait; a download nobody waits for any more stops unless kept.
    void unbind(const TargetKey& key, bool keepOperation = false);
    void enqueue(const std::string& url, bool highPriority);
    void pump();
    void finished(const std::string& url, const net::HttpResponse& response);

    core::RunLoop& m_loop;
    std::shared_ptr<ImageCache> m_cache;
    std::size_t m_maxConcurrent;
    std::size_t m_running = 0;
    std::size_t m_started = 0;
    std::uint64_t m_nextToken = 1;
    std::map<std::string, Operation> m_operations;
    std::deque<std::string> m_queue;
    std::map<TargetKey, Binding> m_bindings;
    std::set<std::string> m_failedURLs;
    std::shared_ptr<net::HttpTransport> m_http;
};

} // namespace school
