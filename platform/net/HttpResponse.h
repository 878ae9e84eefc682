#pragma once

#include "platform/net/HttpRequest.h"

#include <string>

namespace net {

// Why a transfer did not give a usable answer. The kinds stay apart because callers treat
// them differently: a transport failure is logged and maybe retried, an HTTP status or an
// unparsable body means the server answered.
enum class HttpFailure {
    None,
    Request,   // the request could not be built (a body that is not JSON, an unreadable upload file)
    Transport, // no answer: refused, timed out, TLS refused, name unknown
    Status,    // an answer outside 2xx; body holds what came
    Parse,     // a 2xx answer whose body is not JSON; body holds it raw
    File,      // a download that could not be written
};

struct HttpResponse {
    HttpFailure failure = HttpFailure::None;
    // For people: the transport's error text, "HTTP 500", the parser's message.
    std::string error;
    long status = 0;
    HttpHeaders headers;
    // The raw answer (empty for downloads).
    std::string body;
    // The parsed answer of the JSON operations (POST JSON, uploads).
    foundation::Value json;
    // The address that answered, after redirects.
    std::string finalUrl;
    // Downloads: the file that now holds the body.
    std::string filePath;

    bool ok() const { return failure == HttpFailure::None; }
};

} // namespace net
