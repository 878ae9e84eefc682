#pragma once

#include "platform/core/RunLoop.h"
#include "platform/foundation/Config.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace net {

namespace detail {
struct HttpJob;
class HttpPending;
class HttpWorker;
} // namespace detail

// A transfer under way. Copies refer to the same transfer; dropping the handle does not
// cancel it.
class HttpTask {
  public:
    HttpTask() = default;
    // Stops the transfer; its completion is never called, even when the answer is
    // already on its way to the loop. Main thread only.
    void cancel();
    // Not yet completed and not cancelled.
    bool active() const;

  private:
    friend class HttpClient;
    HttpTask(std::uint64_t id, std::weak_ptr<detail::HttpPending> pending)
        : m_id(id), m_pending(std::move(pending)) {}
    std::uint64_t m_id = 0;
    std::weak_ptr<detail::HttpPending> m_pending;
};

// HTTP(S) over libcurl. Transfers run on one worker thread of the client; each completion
// is posted to the run loop and called there, once, unless the transfer was cancelled or
// the client is gone. The worker never touches the caller's objects: completions are kept
// on the loop's side and only plain answers cross threads.
//
// Certificates are always verified, against the system's store plus the extra CA files
// given here; nothing turns verification off.
class HttpClient {
  public:
    using Completion = std::function<void(const HttpResponse&)>;

    explicit HttpClient(core::RunLoop& loop);
    ~HttpClient(); // cancels every transfer; no completion runs afterwards
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // PEM files of CA certificates trusted beside the system store, for transfers started
    // afterwards. A file that cannot be read makes HTTPS transfers fail.
    void setExtraCaFiles(std::vector<std::string> files);
    const std::vector<std::string>& extraCaFiles() const { return m_caFiles; }
    void configure(const foundation::Config& config) { setExtraCaFiles(config.caFiles); }

    // POSTs body as the pretty JSON text with "Content-Type" and "Accept" "application/json";
    // the answer is parsed as JSON (fragments allowed) into response.json. A body of nothing
    // (Value()) sends no body at all, the headers still.
    HttpTask postJson(const std::string& url, const foundation::Value& body, Completion done,
                      HttpOptions options = {});
    // POSTs a multipart/form-data body; the answer is parsed as JSON like postJson's.
    HttpTask upload(const std::string& url, MultipartForm form, Completion done, HttpOptions options = {});
    // GETs the body into response.body, following redirects.
    HttpTask get(const std::string& url, Completion done, HttpOptions options = {});
    // GETs the body into the file at path, following redirects. The file appears whole or
    // not at all: the body goes to a temporary file beside it, renamed on success.
    HttpTask download(const std::string& url, const std::string& path, Completion done,
                      HttpOptions options = {});

    // Transfers started and neither completed nor cancelled.
    std::size_t activeTransfers() const;

  private:
    HttpTask start(std::unique_ptr<detail::HttpJob> job, Completion done);
    HttpTask failLater(HttpResponse response, Completion done);

    core::RunLoop& m_loop;
    std::vector<std::string> m_caFiles;
    std::shared_ptr<detail::HttpPending> m_pending;
    std::unique_ptr<detail::HttpWorker> m_worker;
};

// A completion that calls fn(target, response) only while target is alive.
template <class T, class F> HttpClient::Completion weakCompletion(const std::shared_ptr<T>& target, F fn) {
    return [weak = std::weak_ptr<T>(target), fn = std::move(fn)](const HttpResponse& response) {
        if (auto strong = weak.lock()) fn(*strong, response);
    };
}

} // namespace net
