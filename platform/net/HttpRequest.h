#pragma once

#include "platform/core/Clock.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

using HttpHeader = std::pair<std::string, std::string>;
using HttpHeaders = std::vector<HttpHeader>;

// What every request may carry beside its body.
struct HttpOptions {
    // Sent after the operation's own fields; a field of the same name (any case) replaces them.
    HttpHeaders headers;
    // The whole transfer, connecting included. Zero or negative means none.
    core::Duration timeout = core::seconds(60);
    // A download whose body grows past this many bytes fails in transport and leaves no file.
    // Zero means no limit.
    std::uint64_t maxBytes = 0;
};

// The file part of a multipart/form-data upload: its bytes, or the file at path when path is set.
struct MultipartFile {
    std::string fieldName;
    std::string fileName;
    std::string contentType = "application/octet-stream";
    foundation::Data bytes;
    std::string path;
};

struct MultipartForm {
    // Text fields, in order, before the file part.
    std::vector<std::pair<std::string, std::string>> fields;
    std::optional<MultipartFile> file;
    // Further file parts after it, in order (a form may carry several files).
    std::vector<MultipartFile> moreFiles;
};

// "Authorization: Basic <Base64 of user:password>".
HttpHeader basicAuthorization(std::string_view user, std::string_view password);

// The value of the named header field (any case), or nothing.
std::optional<std::string> headerValue(const HttpHeaders& headers, std::string_view name);

// base with every field of overrides put in place of base's fields of the same name.
HttpHeaders mergedHeaders(HttpHeaders base, const HttpHeaders& overrides);

} // namespace net
