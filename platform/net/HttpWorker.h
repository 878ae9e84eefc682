#pragma once

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace net::detail {

// One transfer as the worker needs it: plain data only, nothing of the caller.
struct HttpJob {
    std::uint64_t id = 0;
    bool post = false;
    std::string url;
    HttpHeaders headers;
    std::string body;
    std::optional<MultipartForm> form;
    std::string downloadPath;   // set for downloads
    std::uint64_t maxBytes = 0; // a download's limit, 0 for none
    bool followsRedirects = true;
    bool parseJson = false;
    core::Duration timeout{};
    std::vector<std::string> caFiles;
};

// The thread that runs every transfer of one client on a curl multi handle.
class HttpWorker {
public:
    // Called on the worker thread with each finished transfer's answer.
    using Deliver = std::function<void(std::uint64_t id, HttpResponse response)>;

    explicit HttpWorker(Deliver deliver);
    ~HttpWorker(); // aborts what is running and joins the thread
    HttpWorker(const HttpWorker&) = delete;
    HttpWorker& operator=(const HttpWorker&) = delete;

    void add(std::unique_ptr<HttpJob> job);
    // Aborts the transfer without delivering anything.
    void cancel(std::uint64_t id);

    struct Transfer;
    class CaStores;

private:
    void run();
    void begin(std::unique_ptr<HttpJob> job);
    void finish(Transfer& transfer, int result);
    void drop(std::uint64_t id);

    Deliver m_deliver;
    void* m_multi = nullptr; // CURLM*, kept out of the header
    std::mutex m_mutex;
    std::vector<std::unique_ptr<HttpJob>> m_added;
    std::vector<std::uint64_t> m_cancelled;
    bool m_stop = false;
    std::unordered_map<std::uint64_t, std::unique_ptr<Transfer>> m_transfers; // worker thread only
    std::unique_ptr<CaStores> m_caStores;                                     // worker thread only
    std::thread m_thread;
};

} // namespace net::detail
