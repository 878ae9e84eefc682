#include "platform/net/HttpClient.h"

#include "platform/foundation/Json.h"
#include "platform/net/HttpWorker.h"

#include <atomic>
#include <unordered_map>

namespace net {

namespace detail {

// The completions of running transfers, on the loop's thread only. Answers from the
// worker find their completion here by id; a cancelled transfer has none left.
class HttpPending {
  public:
    std::unordered_map<std::uint64_t, HttpClient::Completion> completions;
    HttpWorker* worker = nullptr; // null once the client is gone

    void complete(std::uint64_t id, const HttpResponse& response) {
        auto it = completions.find(id);
        if (it == completions.end()) return;
        auto done = std::move(it->second);
        completions.erase(it);
        if (done) done(response); // may destroy the client; touches nothing of this afterwards
    }

    void cancel(std::uint64_t id) {
        if (completions.erase(id) > 0 && worker) worker->cancel(id);
    }
};

} // namespace detail

namespace {
std::uint64_t nextTransferId() {
    static std::atomic<std::uint64_t> next{0};
    return ++next;
}
} // namespace

void HttpTask::cancel() {
    if (auto pending = m_pending.lock()) pending->cancel(m_id);
}

bool HttpTask::active() const {
    auto pending = m_pending.lock();
    return pending && pending->completions.contains(m_id);
}

HttpClient::HttpClient(core::RunLoop& loop)
    : m_loop(loop), m_pending(std::make_shared<detail::HttpPending>()) {
    std::weak_ptr<detail::HttpPending> weak = m_pending;
    m_worker = std::make_unique<detail::HttpWorker>([&loop, weak](std::uint64_t id, HttpResponse response) {
        loop.post([weak, id, response = std::move(response)] {
            if (auto pending = weak.lock()) pending->complete(id, response);
        });
    });
    m_pending->worker = m_worker.get();
}

HttpClient::~HttpClient() {
    m_pending->worker = nullptr;
    auto completions = std::move(m_pending->completions);
    m_pending->completions.clear();
    m_worker.reset(); // joins the thread before the completions (and what they hold) go
}

void HttpClient::setExtraCaFiles(std::vector<std::string> files) {
    m_caFiles = std::move(files);
}

std::size_t HttpClient::activeTransfers() const {
    return m_pending->completions.size();
}

HttpTask HttpClient::start(std::unique_ptr<detail::HttpJob> job, Completion done) {
    job->id = nextTransferId();
    job->caFiles = m_caFiles;
    const auto id = job->id;
    m_pending->completions.emplace(id, std::move(done));
    m_worker->add(std::move(job));
    return HttpTask(id, m_pending);
}

HttpTask HttpClient::failLater(HttpResponse response, Completion done) {
    const auto id = nextTransferId();
    m_pending->completions.emplace(id, std::move(done));
    std::weak_ptr<detail::HttpPending> weak = m_pending;
    m_loop.post([weak, id, response = std::move(response)] {
        if (auto pending = weak.lock()) pending->complete(id, response);
    });
    return HttpTask(id, m_pending);
}

HttpTask HttpClient::postJson(const std::string& url, const foundation::Value& body, Completion done,
                              HttpOptions options) {
    // Nothing (not null) is a request without a body.
    auto text = body.isNothing() ? core::Result<std::string>(std::string())
                                 : foundation::json::write(body, foundation::json::Style::Pretty);
    if (!text) {
        HttpResponse r;
        r.failure = HttpFailure::Request;
        r.error = "the body cannot be written as JSON: " + text.error().message;
        return failLater(std::move(r), std::move(done));
    }
    auto job = std::make_unique<detail::HttpJob>();
    job->post = true;
    job->url = url;
    job->body = std::move(text.value());
    job->headers = mergedHeaders({{"Content-Type", "application/json"}, {"Accept", "application/json"}},
                                 options.headers);
    job->parseJson = true;
    job->timeout = options.timeout;
    return start(std::move(job), std::move(done));
}

HttpTask HttpClient::upload(const std::string& url, MultipartForm form, Completion done,
                            HttpOptions options) {
    auto job = std::make_unique<detail::HttpJob>();
    job->post = true;
    job->url = url;
    job->form = std::move(form);
    job->headers = mergedHeaders({{"Accept", "application/json"}}, options.headers);
    job->parseJson = true;
    job->timeout = options.timeout;
    return start(std::move(job), std::move(done));
}

HttpTask HttpClient::get(const std::string& url, Completion done, HttpOptions options) {
    auto job = std::make_unique<detail::HttpJob>();
    job->url = url;
    job->headers = std::move(options.headers);
    job->timeout = options.timeout;
    return start(std::move(job), std::move(done));
}

HttpTask HttpClient::download(const std::string& url, const std::string& path, Completion done,
                              HttpOptions options) {
    if (path.empty()) {
        HttpResponse r;
        r.failure = HttpFailure::Request;
        r.error = "no file to download into";
        return failLater(std::move(r), std::move(done));
    }
    auto job = std::make_unique<detail::HttpJob>();
    job->url = url;
    job->downloadPath = path;
    job->headers = std::move(options.headers);
    job->timeout = options.timeout;
    return start(std::move(job), std::move(done));
}

} // namespace net
