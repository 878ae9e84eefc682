#pragma once

#include "platform/foundation/Value.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace net {

// The completions of a transport's transfers under way, by transfer id. Loop thread only;
// answers coming from elsewhere are posted to the loop before they reach complete().
class HttpCompletions {
public:
    using Completion = std::function<void(const HttpResponse&)>;

    // A new transfer id, unique in the process.
    std::uint64_t add(Completion done);
    // Calls the completion of the transfer once; nothing when it was cancelled or has run.
    void complete(std::uint64_t id, const HttpResponse& response);
    // Forgets the completion; true when the transfer was still under way.
    bool cancel(std::uint64_t id);
    bool contains(std::uint64_t id) const { return m_completions.contains(id); }
    std::size_t size() const { return m_completions.size(); }
    // Forgets every completion without calling any.
    void clear() { m_completions.clear(); }

private:
    std::unordered_map<std::uint64_t, Completion> m_completions;
};

// A transfer under way. Copies refer to the same transfer; dropping the handle does not
// cancel it.
class HttpTask {
public:
    // Called when a transfer is cancelled while under way (the transport stops its work).
    using OnCancel = std::function<void(std::uint64_t id)>;

    HttpTask() = default;
    HttpTask(std::uint64_t id, std::weak_ptr<HttpCompletions> completions, OnCancel onCancel = {})
        : m_id(id), m_completions(std::move(completions)), m_onCancel(std::move(onCancel)) {}

    // Stops the transfer; its completion is never called, even when the answer is already
    // on its way to the loop. Main thread only.
    void cancel();
    // Not yet completed and not cancelled.
    bool active() const;

private:
    std::uint64_t m_id = 0;
    std::weak_ptr<HttpCompletions> m_completions;
    OnCancel m_onCancel;
};

// What the app needs of HTTP: JSON posts, multipart uploads, GETs and downloads, each
// answered once on the run loop. HttpClient does it over the network; FakeHttpTransport
// answers from what a test says, so that screen tests run wholly on the manual clock.
class HttpTransport {
public:
    using Completion = std::function<void(const HttpResponse&)>;

    virtual ~HttpTransport() = default;

    // POSTs body as the pretty JSON text with "Content-Type" and "Accept" "application/json";
    // the answer is parsed as JSON (fragments allowed) into response.json. A body of nothing
    // (Value()) sends no body at all, the headers still. No redirect is followed: a 3xx answer
    // is a status failure. The other requests follow redirects, but never from https to http.
    virtual HttpTask postJson(const std::string& url, const foundation::Value& body, Completion done,
                              HttpOptions options = {}) = 0;
    // POSTs a multipart/form-data body; the answer is parsed as JSON like postJson's.
    virtual HttpTask upload(const std::string& url, MultipartForm form, Completion done,
                            HttpOptions options = {}) = 0;
    // GETs the body into response.body, following redirects.
    virtual HttpTask get(const std::string& url, Completion done, HttpOptions options = {}) = 0;
    // GETs the body into the file at path, following redirects. The file appears whole or
    // not at all.
    virtual HttpTask download(const std::string& url, const std::string& path, Completion done,
                              HttpOptions options = {}) = 0;

    // Transfers started and neither completed nor cancelled.
    virtual std::size_t activeTransfers() const = 0;
};

// A completion that calls fn(target, response) only while target is alive.
template <class T, class F> HttpTransport::Completion weakCompletion(const std::shared_ptr<T>& target, F fn) {
    return [weak = std::weak_ptr<T>(target), fn = std::move(fn)](const HttpResponse& response) {
        if (auto strong = weak.lock()) fn(*strong, response);
    };
}

} // namespace net
