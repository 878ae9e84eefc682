#pragma once

#include "platform/core/RunLoop.h"
#include "platform/foundation/Config.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/HttpTransport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace net {

namespace detail {
struct HttpJob;
class HttpWorker;
} // namespace detail

// HTTP(S) over libcurl. Transfers run on one worker thread of the client; each completion
// is posted to the run loop and called there, once, unless the transfer was cancelled or
// the client is gone. The worker never touches the caller's objects: completions are kept
// on the loop's side and only plain answers cross threads.
//
// Certificates are always verified, against the system's store plus the extra CA files
// given here; nothing turns verification off.
class HttpClient final : public HttpTransport {
public:
    explicit HttpClient(core::RunLoop& loop);
    ~HttpClient() override; // cancels every transfer; no completion runs afterwards
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // PEM files of CA certificates trusted beside the system store, for transfers started
    // afterwards. A file that cannot be read makes HTTPS transfers fail.
    void setExtraCaFiles(std::vector<std::string> files);
    const std::vector<std::string>& extraCaFiles() const { return m_caFiles; }
    void configure(const foundation::Config& config) { setExtraCaFiles(config.caFiles); }

    HttpTask postJson(const std::string& url, const foundation::Value& body, Completion done,
                      HttpOptions options = {}) override;
    HttpTask upload(const std::string& url, MultipartForm form, Completion done,
                    HttpOptions options = {}) override;
    HttpTask get(const std::string& url, Completion done, HttpOptions options = {}) override;
    // The file appears whole or not at all: the body goes to a temporary file beside it,
    // renamed on success.
    HttpTask download(const std::string& url, const std::string& path, Completion done,
                      HttpOptions options = {}) override;
    std::size_t activeTransfers() const override { return m_completions->size(); }

private:
    HttpTask start(std::unique_ptr<detail::HttpJob> job, Completion done);
    HttpTask failLater(HttpResponse response, Completion done);

    HttpTask task(std::uint64_t id) const;

    core::RunLoop& m_loop;
    std::vector<std::string> m_caFiles;
    std::shared_ptr<HttpCompletions> m_completions = std::make_shared<HttpCompletions>();
    // Shared so that a task handle can stop its transfer while the client lives, and only then.
    std::shared_ptr<detail::HttpWorker> m_worker;
};

} // namespace net
