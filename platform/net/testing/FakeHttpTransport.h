#pragma once

#include "platform/core/RunLoop.h"
#include "platform/net/HttpTransport.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace net {

// An HTTP transport without a network, for tests of the screens that send requests. Every
// request is recorded at once, so a test sees synchronously what was sent (and that nothing
// was). Its answer comes from the responder when the request is made and reaches the
// completion at the next turn of the run loop, as a real answer would; answers to a held path
// wait until release(). A download's answer body is written to its file before the
// completion runs, as the real transport leaves it.
class FakeHttpTransport final : public HttpTransport {
public:
    struct Request {
        std::string method; // "POST" or "GET"
        std::string url;
        foundation::Value body;            // JSON posts
        std::optional<MultipartForm> form; // uploads
        std::string downloadPath;          // downloads
        HttpOptions options;
        // The address's path, without the origin and the query ("/v2/login").
        std::string path() const;
    };
    using Responder = std::function<HttpResponse(const Request&)>;

    explicit FakeHttpTransport(core::RunLoop& loop);
    ~FakeHttpTransport() override;

    // Answers every request from now on; without one, each fails in transport.
    void setResponder(Responder responder) { m_responder = std::move(responder); }
    const Responder& responder() const { return m_responder; }

    // Answers to requests of that path wait until release().
    void hold(const std::string& path) { m_heldPaths.insert(path); }
    // Whether an answer to that path is waiting.
    bool isHolding(const std::string& path) const;
    // Stops holding and sends every waiting answer, in the order of the requests.
    void release();
    // Sends one waiting answer: the n-th still waiting (in the order of the requests), for
    // answers that must come in another order. False when there is none such.
    bool releaseOne(std::size_t n);

    const std::vector<Request>& requests() const { return m_requests; }
    std::vector<std::string> paths() const;
    // The bodies of the JSON posts to that path, in order.
    std::vector<foundation::Value> bodies(const std::string& path) const;
    std::size_t count(const std::string& path) const;
    void clearRequests() { m_requests.clear(); }

    // Answers for responders: a 200 with the JSON answer (its text as the body), and a failure
    // without an answer.
    static HttpResponse json(const foundation::Value& answer);
    // A 200 with that body, parsed as the real transport parses it: a parse failure when it
    // is no JSON.
    static HttpResponse jsonText(std::string text);
    static HttpResponse transportFailure(std::string error = "Could not connect to server");

    HttpTask postJson(const std::string& url, const foundation::Value& body, Completion done,
                      HttpOptions options = {}) override;
    HttpTask upload(const std::string& url, MultipartForm form, Completion done,
                    HttpOptions options = {}) override;
    HttpTask get(const std::string& url, Completion done, HttpOptions options = {}) override;
    HttpTask download(const std::string& url, const std::string& path, Completion done,
                      HttpOptions options = {}) override;
    std::size_t activeTransfers() const override { return m_completions->size(); }

private:
    struct Held {
        std::uint64_t id;
        HttpResponse response;
        std::string path;
        std::string downloadPath;
    };
    HttpTask start(Request request, Completion done);
    void deliver(Held held);

    core::RunLoop& m_loop;
    Responder m_responder;
    std::shared_ptr<HttpCompletions> m_completions = std::make_shared<HttpCompletions>();
    std::vector<Request> m_requests;
    std::set<std::string> m_heldPaths;
    std::vector<Held> m_held;
};

} // namespace net
