/*
 * Runs HTTP requests on a worker thread and delivers their answers on the run loop. Each request's
 * completion is registered in m_completions under an id, and the job carrying that id goes to the
 * worker. The worker's answer is posted back to the loop and completed by that id, and the
 * returned HttpTask cancels through the same id. Weak pointers to the completions and to the
 * worker make a late answer or a cancel do nothing once the client is gone.
 */
#include "platform/net/HttpClient.h"

#include "platform/foundation/Json.h"
#include "platform/net/HttpWorker.h"

#include <atomic>
#include <unordered_map>

namespace net {

HttpClient::HttpClient(core::RunLoop& loop) : m_loop(loop) {
    std::weak_ptr<HttpCompletions> weak = m_completions;
    // The worker reaches the loop only through its poster, and the client joins the worker
    // before it goes, so no answer reaches a gone client.
    m_worker = std::make_shared<detail::HttpWorker>(
        [poster = loop.poster(), weak](std::uint64_t id, HttpResponse response) {
            poster.post([weak, id, response = std::move(response)] {
                if (auto completions = weak.lock()) completions->complete(id, response);
            });
        });
}

HttpClient::~HttpClient() {
    // The pending completions move into a local that lives to the end of the destructor, past the
    // worker's join below, so they are destroyed only after the thread has stopped. The shared set
    // is left empty.
    auto completions = std::move(*m_completions);
    m_completions->clear();
    m_worker.reset(); // joins the thread before the completions (and what they hold) go
}

HttpTask HttpClient::task(std::uint64_t id) const {
    std::weak_ptr<detail::HttpWorker> worker = m_worker;
    return HttpTask(id, m_completions, [worker](std::uint64_t cancelled) {
        if (auto w = worker.lock()) w->cancel(cancelled);
    });
}

void HttpClient::setExtraCaFiles(std::vector<std::string> files) {
    m_caFiles = std::move(files);
}

HttpTask HttpClient::start(std::unique_ptr<detail::HttpJob> job, Completion done) {
    job->id = m_completions->add(std::move(done));
    // Copied when the request starts, so setExtraCaFiles affects only requests started later.
    job->caFiles = m_caFiles;
    // The id is read before the job is moved into the worker.
    const auto id = job->id;
    m_worker->add(std::move(job));
    return task(id);
}

HttpTask HttpClient::failLater(HttpResponse response, Completion done) {
    const auto id = m_completions->add(std::move(done));
    std::weak_ptr<HttpCompletions> weak = m_completions;
    // Posted rather than called, so done runs later on the loop as a worker answer would, never
    // inside the request call.
    m_loop.post([weak, id, response = std::move(response)] {
        if (auto completions = weak.lock()) completions->complete(id, response);
    });
    return task(id);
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
    // JSON content-type and accept headers, merged with the caller's.
    job->headers = mergedHeaders({{"Content-Type", "application/json"}, {"Accept", "application/json"}},
                                 options.headers);
    job->parseJson = true;
    job->timeout = options.timeout;
    // A redirect would send the body (credentials among it) to wherever it points.
    job->followsRedirects = false;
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
    // Redirects are left at the job's default here, unlike in postJson.
    job->timeout = options.timeout;
    return start(std::move(job), std::move(done));
}

HttpTask HttpClient::get(const std::string& url, Completion done, HttpOptions options) {
    auto job = std::make_unique<detail::HttpJob>();
    job->url = url;
    // Only the caller's headers, with nothing added, and parseJson is not set.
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
    // Only downloads pass on a byte limit.
    job->maxBytes = options.maxBytes;
    job->headers = std::move(options.headers);
    job->timeout = options.timeout;
    return start(std::move(job), std::move(done));
}

} // namespace net
