#pragma once

#include "common/requests/HttpManager.h"
#include "common/session/AppConfig.h"
#include "platform/foundation/Value.h"
#include "platform/net/HttpTransport.h"

#include <string>
#include <utility>

namespace school {

// The service's servers, by the configuration's base addresses.
enum class Server { Security, Api, Circle, File };

inline const std::string& baseAddress(Server server) {
    switch (server) {
    case Server::Security:
        return AppConfig::securityServer();
    case Server::Api:
        return AppConfig::apiServer();
    case Server::Circle:
        return AppConfig::circleServer();
    case Server::File:
        break;
    }
    return AppConfig::fileServer();
}

// Every endpoint of the service is one small type in this folder:
//
//   struct LoginRequest {
//       static constexpr Server kServer = Server::Security;
//       static constexpr const char* kPath = "/login";
//       std::string account;                                // what the body is made of
//       foundation::Value body() const;                     // nothing (Value()) sends no body
//       struct Answer { int state; ... };                   // each field the app reads
//       static core::Result<Answer> read(const foundation::Value& json);   // AnswerFields
//   };
//
// A caller sends it with send() and, in its completion, tells a transport failure
// (!response.ok()) from an answer, which it reads with R::read(response.json): an answer
// without a required field is an error, never a silent default. An endpoint whose answer is
// only logged has no Answer.

// The address of the endpoint: the server's base address followed by the path.
template <class R> std::string urlOf() {
    return baseAddress(R::kServer) + R::kPath;
}

// POSTs the request's body as JSON through the app's HTTP transport.
template <class R> net::HttpTask send(const R& request, net::HttpTransport::Completion done) {
    return HttpManager::shared()->postJson(urlOf<R>(), request.body(), std::move(done));
}

// POSTs the request's multipart form (a file upload) with its own headers.
template <class R> net::HttpTask sendUpload(const R& request, net::HttpTransport::Completion done) {
    return HttpManager::shared()->upload(urlOf<R>(), request.form(), std::move(done), request.options());
}

} // namespace school
