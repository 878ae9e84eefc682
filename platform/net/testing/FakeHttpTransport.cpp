/*
 * Serves HTTP requests in tests from a responder function instead of a network. start() records
 * each request, asks the responder at once, and either delivers the answer or parks it under a
 * held path. Delivery always goes through a run-loop post, which writes download bodies to disk
 * and completes the task through the shared completion registry. HttpTask handles share that
 * registry with the transport; the posted closure holds it only weakly, so a completion runs only
 * while its id is still registered.
 */
#include "platform/net/testing/FakeHttpTransport.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Json.h"

#include <algorithm>

namespace net {

std::string FakeHttpTransport::Request::path() const {
    std::string_view rest = url;
    if (const auto scheme = rest.find("://"); scheme != std::string_view::npos) {
        rest.remove_prefix(scheme + 3);
        const auto slash = rest.find('/');
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    return std::string(rest.substr(0, rest.find_first_of("?#")));
}

FakeHttpTransport::FakeHttpTransport(core::RunLoop& loop) : m_loop(loop) {}

// Answers still on their way find no completion left.
FakeHttpTransport::~FakeHttpTransport() {
    m_completions->clear();
}

HttpResponse FakeHttpTransport::json(const foundation::Value& answer) {
    HttpResponse response;
    response.status = 200;
    // If writing the value as JSON fails, the body is empty while the json field still holds the
    // answer.
    response.body = foundation::json::write(answer).valueOr("");
    response.json = answer;
    return response;
}

HttpResponse FakeHttpTransport::jsonText(std::string text) {
    auto parsed = foundation::json::parse(text);
    // Text that parses gives the same answer as json(); otherwise the status stays 200 with a
    // Parse failure, and the raw text is kept as the body.
    if (parsed) return json(parsed.value());
    HttpResponse response;
    response.status = 200;
    response.failure = HttpFailure::Parse;
    response.error = parsed.error().message;
    response.body = std::move(text);
    return response;
}

HttpResponse FakeHttpTransport::transportFailure(std::string error) {
    HttpResponse response;
    response.failure = HttpFailure::Transport;
    response.error = std::move(error);
    return response;
}

bool FakeHttpTransport::isHolding(const std::string& path) const {
    return std::any_of(m_held.begin(), m_held.end(), [&](const Held& h) { return h.path == path; });
}

bool FakeHttpTransport::releaseOne(std::size_t n) {
    // n counts only the answers still waiting, so after releaseOne(0) the next answer becomes
    // index 0.
    if (n >= m_held.size()) return false;
    // The answer leaves the waiting list before delivery, so isHolding() no longer reports it.
    Held held = std::move(m_held[n]);
    m_held.erase(m_held.begin() + static_cast<std::ptrdiff_t>(n));
    deliver(std::move(held));
    return true;
}

void FakeHttpTransport::release() {
    // Holding stops before the answers go out, so later requests to those paths are delivered
    // directly.
    m_heldPaths.clear();
    auto held = std::move(m_held);
    m_held.clear();
    for (auto& h : held)
        deliver(std::move(h));
}

std::vector<std::string> FakeHttpTransport::paths() const {
    std::vector<std::string> out;
    for (const auto& r : m_requests)
        out.push_back(r.path());
    return out;
}

std::vector<foundation::Value> FakeHttpTransport::bodies(const std::string& path) const {
    std::vector<foundation::Value> out;
    for (const auto& r : m_requests)
        if (r.method == "POST" && !r.form && r.path() == path) out.push_back(r.body);
    return out;
}

std::size_t FakeHttpTransport::count(const std::string& path) const {
    return static_cast<std::size_t>(std::count_if(m_requests.begin(), m_requests.end(),
                                                  [&](const Request& r) { return r.path() == path; }));
}

HttpTask FakeHttpTransport::start(Request request, Completion done) {
    // The completion is registered first, so the id exists even when the answer is held or the
    // responder fails.
    const std::uint64_t id = m_completions->add(std::move(done));
    // The responder runs now, at request time, so a change of responder afterwards does not alter
    // answers that are already held.
    HttpResponse response = m_responder ? m_responder(request) : transportFailure();
    // Only successful answers get the request URL as a default final URL; failures keep theirs as
    // set.
    if (response.finalUrl.empty() && response.ok()) response.finalUrl = request.url;
    // The size limit applies only to downloads with a positive maxBytes, so a GET or a maxBytes of
    // 0 is never cut off.
    if (!request.downloadPath.empty() && request.options.maxBytes > 0 && response.ok() &&
        response.body.size() > request.options.maxBytes)
        response = transportFailure("the answer is too large");
    Held held{id, std::move(response), request.path(), request.downloadPath};
    // The request is recorded whether its answer is held or sent, so a test sees it at once.
    m_requests.push_back(std::move(request));
    if (m_heldPaths.contains(held.path))
        m_held.push_back(std::move(held));
    else
        deliver(std::move(held));
    return HttpTask(id, m_completions);
}

void FakeHttpTransport::deliver(Held held) {
    std::weak_ptr<HttpCompletions> weak = m_completions;
    m_loop.post([weak, held = std::move(held)]() mutable {
        auto completions = weak.lock();
        // An answer is skipped when the registry is gone or the id is no longer registered in it.
        if (!completions || !completions->contains(held.id)) return;
        // The file is written on the loop turn that completes, just before the completion runs, so
        // a test sees the file only once the completion arrives.
        if (!held.downloadPath.empty() && held.response.ok()) {
            if (auto status =
                    foundation::FileManager::writeFileAtomically(held.downloadPath, held.response.body);
                !status) {
                held.response.failure = HttpFailure::File;
                held.response.error = status.error().message;
            } else {
                held.response.filePath = held.downloadPath;
            }
            // The body is cleared whether the write worked or not, so a download's completion
            // never carries the bytes.
            held.response.body.clear();
        }
        completions->complete(held.id, held.response);
    });
}

HttpTask FakeHttpTransport::postJson(const std::string& url, const foundation::Value& body, Completion done,
                                     HttpOptions options) {
    // Fields follow Request's order: method, url, body, form, downloadPath, options.
    return start({"POST", url, body, std::nullopt, {}, std::move(options)}, std::move(done));
}

HttpTask FakeHttpTransport::upload(const std::string& url, MultipartForm form, Completion done,
                                   HttpOptions options) {
    return start({"POST", url, {}, std::move(form), {}, std::move(options)}, std::move(done));
}

HttpTask FakeHttpTransport::get(const std::string& url, Completion done, HttpOptions options) {
    return start({"GET", url, {}, std::nullopt, {}, std::move(options)}, std::move(done));
}

HttpTask FakeHttpTransport::download(const std::string& url, const std::string& path, Completion done,
                                     HttpOptions options) {
    return start({"GET", url, {}, std::nullopt, path, std::move(options)}, std::move(done));
}

} // namespace net
