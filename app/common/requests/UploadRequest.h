#pragma once

#include "common/requests/Request.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"
#include "platform/net/HttpRequest.h"

#include <string>

namespace school {

// The file server's "upload": one file as a multipart form with the session id and where the
// file is used ("chat", "audio", "circle", "head"), under the session's Basic credentials.
// The file server's base address ends in "/", so the path has none of its own.
struct UploadRequest {
    static constexpr Server kServer = Server::File;
    static constexpr const char* kPath = "upload";

    std::string ssid;
    std::string location;
    foundation::Data bytes;
    std::string fileName = "upload.jpg";
    // What the service's clients have always labelled their files with; the file server
    // types a file by its bytes.
    std::string contentType = "multipart/form-data";

    net::MultipartForm form() const;
    net::HttpOptions options() const;

    struct Answer {
        std::string key; // required: the new file's key
    };
    static core::Result<Answer> read(const foundation::Value& json);
};

} // namespace school
