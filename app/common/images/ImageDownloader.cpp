/*
 * Loads pictures by URL into image views and buttons, sharing one download per URL among every
 * target waiting for it. Each public setter turns its target into a TargetKey and an apply
 * function and hands them to load, which tries the memory cache, then the disk cache, and only
 * then queues the URL. m_bindings records which URL and token each target waits for now;
 * m_operations holds, per URL, its waiters and its task; m_queue orders the URLs not yet started,
 * and pump starts them while fewer than m_maxConcurrent run. finished decodes the body, stores it
 * in the cache and delivers it only to waiters whose token still matches their binding.
 */
#include "common/images/ImageDownloader.h"

#include "common/environment/AppEnvironment.h"
#include "common/images/SessionAuthorization.h"
#include "common/session/AppConfig.h"
#include "platform/core/Log.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace school {

namespace {

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool startsWithNoCase(std::string_view text, std::string_view start) {
    if (text.size() < start.size()) return false;
    for (std::size_t i = 0; i < start.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != start[i]) return false;
    }
    return true;
}

bool isWebAddress(std::string_view url) {
    return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
}

} // namespace

ImageDownloader::ImageDownloader(core::RunLoop& loop, std::shared_ptr<ImageCache> cache,
                                 std::size_t maxConcurrentDownloads,
                                 std::shared_ptr<net::HttpTransport> transport)
    : m_loop(loop), m_cache(std::move(cache)),
      m_maxConcurrent(std::max<std::size_t>(1, maxConcurrentDownloads)), m_http(std::move(transport)) {
    // Made here only when no transport is given, and configured from AppConfig::current() at the
    // time of construction.
    if (!m_http) {
        auto client = std::make_shared<net::HttpClient>(loop);
        client->configure(AppConfig::current());
        m_http = std::move(client);
    }
}

ImageDownloader::~ImageDownloader() {
    // The transport may outlive this (a shared one): its completions point here.
    for (auto& [url, operation] : m_operations)
        operation.task.cancel();
}

ImageDownloader& ImageDownloader::shared() {
    return AppEnvironment::current().imageDownloader();
}

net::HttpOptions ImageDownloader::requestOptionsForURL(const std::string& url) {
    net::HttpOptions options;
    options.timeout = core::seconds(kTimeoutSeconds);
    // A picture file name needs no credentials; anything else on the file server does.
    if (endsWith(url, "png") || endsWith(url, "jpg") || endsWith(url, "jpeg")) return options;
    if (auto authorization = sessionBasicAuthorizationForURL(url)) {
        options.headers = net::mergedHeaders(options.headers, {{"Authorization", *authorization}});
    }
    return options;
}

void ImageDownloader::setImage(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                               std::shared_ptr<graphics::Image> placeholder, ImageOptions options,
                               Completion completed) {
    if (!view) return;
    // Only a weak reference goes into the apply function, so a pending download keeps no view
    // alive, and a view that is gone is skipped.
    std::weak_ptr<ui::ImageView> weak = view;
    load(
        {view.get(), Slot::View, 0}, view,
        [weak](const std::shared_ptr<graphics::Image>& image) {
            if (auto v = weak.lock()) v->setImage(image);
        },
        url, placeholder, options, std::move(completed));
}

void ImageDownloader::setImage(const std::shared_ptr<ui::Button>& button, unsigned state,
                               const std::string& url, std::shared_ptr<graphics::Image> placeholder,
                               ImageOptions options, Completion completed) {
    if (!button) return;
    std::weak_ptr<ui::Button> weak = button;
    load(
        {button.get(), Slot::ButtonImage, state}, button,
        [weak, state](const std::shared_ptr<graphics::Image>& image) {
            if (auto b = weak.lock()) b->setImage(image, state);
        },
        url, placeholder, options, std::move(completed));
}

void ImageDownloader::setBackgroundImage(const std::shared_ptr<ui::Button>& button, unsigned state,
                                         const std::string& url, std::shared_ptr<graphics::Image> placeholder,
                                         ImageOptions options, Completion completed) {
    if (!button) return;
    std::weak_ptr<ui::Button> weak = button;
    load(
        {button.get(), Slot::ButtonBackground, state}, button,
        [weak, state](const std::shared_ptr<graphics::Image>& image) {
            if (auto b = weak.lock()) b->setBackgroundImage(image, state);
        },
        url, placeholder, options, std::move(completed));
}

void ImageDownloader::load(TargetKey key, std::weak_ptr<void> target, Apply apply, const std::string& url,
                           const std::shared_ptr<graphics::Image>& placeholder, ImageOptions options,
                           Completion completed) {
    // Whatever the target waited for before, it now waits for this URL only. Asked again
    // for the URL it already waits for (a table reloaded), it keeps that download.
    const auto previous = m_bindings.find(key);
    // Example: a cell bound to U asks for U again while U downloads. unbind drops its old waiter
    // but keeps the operation even though no waiters are left, and the new waiter joins it instead
    // of restarting the transfer.
    const bool joinsPending =
        previous != m_bindings.end() && previous->second.url == url && m_operations.count(url) > 0;
    unbind(key, joinsPending);

    // On failure the placeholder is shown, and the completion reports an error with no picture and
    // cache type None.
    auto fail = [&](std::string message) {
        apply(placeholder);
        if (completed) completed({nullptr, core::makeError(std::move(message)), ImageCacheType::None, url});
    };
    if (url.empty()) return fail("no picture address");
    // Only web addresses: a "file:" or other address from a server must not read local files.
    if (!isWebAddress(url)) return fail("not an http or https address: " + url);

    if (auto image = m_cache->imageFromMemory(url)) {
        apply(image);
        if (completed) completed({image, std::nullopt, ImageCacheType::Memory, url});
        return;
    }
    if (auto image = m_cache->imageFromDisk(url)) {
        apply(image);
        if (completed) completed({image, std::nullopt, ImageCacheType::Disk, url});
        return;
    }
    // A URL that failed before is refused unless retryFailed is set or a download of it is already
    // under way, which the new waiter then joins.
    if (!options.retryFailed && m_failedURLs.count(url) && !m_operations.count(url))
        return fail("the picture could not be loaded before");

    apply(placeholder);
    // A fresh token for each load lets unbind and finished tell this waiter apart from an older
    // one of the same target.
    const std::uint64_t token = m_nextToken++;
    m_bindings[key] = Binding{url, token};
    auto [it, created] = m_operations.try_emplace(url);
    it->second.waiters.push_back(
        Waiter{key, token, std::move(target), std::move(apply), std::move(completed)});
    // A new operation is queued. An existing one that is still waiting moves to the front only
    // when this request is high priority, and a running one is left alone.
    if (created || (!it->second.running && options.highPriority)) enqueue(url, options.highPriority);
    pump();
}

void ImageDownloader::unbind(const TargetKey& key, bool keepOperation) {
    auto b = m_bindings.find(key);
    if (b == m_bindings.end()) return;
    const Binding binding = b->second;
    m_bindings.erase(b);
    auto op = m_operations.find(binding.url);
    if (op == m_operations.end()) return;
    auto& waiters = op->second.waiters;
    // Removes only the waiter of this binding, found by its token; other targets waiting for the
    // same URL stay.
    waiters.erase(std::remove_if(waiters.begin(), waiters.end(),
                                 [&](const Waiter& w) { return w.token == binding.token; }),
                  waiters.end());
    if (!waiters.empty() || keepOperation) return;
    // Nobody waits any more (a cell scrolled away and shows something else): stop.
    if (op->second.running) {
        op->second.task.cancel();
        // The cancelled download's slot is freed here, and the operation is erased below.
        --m_running;
    } else {
        m_queue.erase(std::remove(m_queue.begin(), m_queue.end(), binding.url), m_queue.end());
    }
    m_operations.erase(op);
    pump();
}

void ImageDownloader::enqueue(const std::string& url, bool highPriority) {
    // Removing the URL first keeps each URL in the queue at most once, so a high-priority request
    // moves it rather than adding a second copy.
    m_queue.erase(std::remove(m_queue.begin(), m_queue.end(), url), m_queue.end());
    if (highPriority) {
        m_queue.push_front(url);
    } else {
        m_queue.push_back(url);
    }
}

void ImageDownloader::pump() {
    while (m_running < m_maxConcurrent && !m_queue.empty()) {
        const std::string url = m_queue.front();
        m_queue.pop_front();
        auto op = m_operations.find(url);
        // A queued URL whose operation is gone or already running is skipped without taking a
        // slot.
        if (op == m_operations.end() || op->second.running) continue;
        op->second.running = true;
        ++m_running;
        ++m_started;
        // The destructor cancels what runs: the completion never reaches a gone downloader.
        op->second.task = m_http->get(
            url, [this, url](const net::HttpResponse& response) { finished(url, response); },
            requestOptionsForURL(url));
    }
}

void ImageDownloader::finished(const std::string& url, const net::HttpResponse& response) {
    auto node = m_operations.extract(url);
    // No operation for the URL means unbind stopped it and already freed its slot.
    if (node.empty()) return;
    --m_running;
    // The operation is taken out before any callback runs, so a completion that loads the same URL
    // starts a new download instead of joining this finished one.
    const std::vector<Waiter> waiters = std::move(node.mapped().waiters);

    ImageLoadResult result;
    result.url = url;
    if (!response.ok()) {
        result.error = core::makeError(response.error.empty() ? "download failed" : response.error,
                                       static_cast<int>(response.status));
        // The server answered no; a transport failure may heal, so that URL is tried again.
        if (response.failure == net::HttpFailure::Status) m_failedURLs.insert(url);
    } else {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(response.body.data());
        auto image =
            graphics::Image::decodeWithin(bytes, response.body.size(), ImageCache::kMaxPicturePixels);
        // A body that does not decode is treated like a refusal: the URL is marked failed and the
        // bytes are not cached.
        if (!image) {
            result.error = core::makeError("not a picture: " + image.error().message);
            m_failedURLs.insert(url);
        } else {
            result.image = *image;
            // A success clears any earlier failure mark. A failed disk write is only logged, and
            // the waiters still receive the decoded picture.
            m_failedURLs.erase(url);
            auto stored =
                m_cache->store(url, result.image, foundation::Data(bytes, bytes + response.body.size()));
            if (!stored) core::Log::line(stored.error().message);
        }
    }

    for (const Waiter& waiter : waiters) {
        auto b = m_bindings.find(waiter.key);
        // A waiter gets nothing if its target has since been bound to another load (a different
        // token) or unbound. A matching binding ends here.
        if (b == m_bindings.end() || b->second.token != waiter.token) continue;
        m_bindings.erase(b);
        if (!waiter.target.lock()) continue;
        // On failure nothing is applied, so the placeholder set by load stays, but the completion
        // still receives the error.
        if (result.image) waiter.apply(result.image);
        if (waiter.completed) waiter.completed(result);
    }
    // The freed slot starts the next queued URL.
    pump();
}

} // namespace school
