#include "standin/FileRoutes.h"

#include "platform/foundation/Base64.h"
#include "standin/Faults.h"
#include "standin/JsonRoutes.h"
#include "standin/Store.h"

#include <fstream>
#include <httplib.h>
#include <sstream>

namespace standin {

using foundation::Value;

namespace {

const ResultCodes kUploadCodes{"state"};

bool isKnownLocation(const std::string& location) {
    return location == "chat" || location == "audio" || location == "circle" || location == "head";
}

// Keeps a plain "type/subtype" as the uploader gave it; anything else is served as bytes.
std::string safeContentType(const std::string& given) {
    const auto slash = given.find('/');
    const bool plain =
        !given.empty() && given.size() <= 100 && slash != std::string::npos && slash > 0 &&
        slash + 1 < given.size() && given.find('/', slash + 1) == std::string::npos &&
        given.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789/.+-") == std::string::npos;
    return plain ? given : "application/octet-stream";
}

void refuse(httplib::Response& res) {
    res.set_header("WWW-Authenticate", "Basic realm=\"files\"");
    JsonRoutes::answerCode(res, kUploadCodes, kUploadCodes.invalidSession, 401,
                           "session credentials required");
}

} // namespace

std::optional<std::int64_t> FileRoutes::authorizedUser(const httplib::Request& req, Store& store) {
    const std::string header = req.get_header_value("Authorization");
    const std::string prefix = "Basic ";
    if (header.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    const auto decoded = foundation::base64::decode(std::string_view(header).substr(prefix.size()));
    if (!decoded) return std::nullopt;
    const std::string pair(decoded->begin(), decoded->end());
    const auto colon = pair.find(':');
    if (colon == std::string::npos || pair.compare(0, colon, "ssid") != 0) return std::nullopt;
    return store.sessionUser(pair.substr(colon + 1));
}

void FileRoutes::mount(httplib::Server& server, Store& store, Faults& faults) {
    server.Post("/upload", [&store, &faults](const httplib::Request& req, httplib::Response& res) {
        if (JsonRoutes::applyFault(faults, "/upload", kUploadCodes, res)) return;
        const auto uid = authorizedUser(req, store);
        if (!uid) {
            refuse(res);
            return;
        }
        if (!req.is_multipart_form_data()) {
            JsonRoutes::answerCode(res, kUploadCodes, kUploadCodes.badInput, 400,
                                   "a multipart form is expected");
            return;
        }
        if (req.has_file("ssid") && !store.sessionUser(req.get_file_value("ssid").content)) {
            JsonRoutes::answerCode(res, kUploadCodes, kUploadCodes.invalidSession, 200,
                                   "the session is not valid");
            return;
        }
        const std::string location = req.has_file("location") ? req.get_file_value("location").content : "";
        if (!isKnownLocation(location)) {
            JsonRoutes::answerCode(res, kUploadCodes, kUploadCodes.badInput, 400,
                                   "\"location\" must be chat, audio, circle or head");
            return;
        }
        if (!req.has_file("filename") || req.get_file_value("filename").content.empty()) {
            JsonRoutes::answerCode(res, kUploadCodes, kUploadCodes.badInput, 400,
                                   "the file part \"filename\" is missing");
            return;
        }
        const auto part = req.get_file_value("filename");
        // The stored file is named by its new key; the uploader's file name is not used.
        auto stored = store.addFile(location, *uid, safeContentType(part.content_type), part.content);
        if (!stored) {
            JsonRoutes::answerCode(res, kUploadCodes, kUploadCodes.serverError, 500,
                                   "the file was not stored");
            return;
        }
        JsonRoutes::answer(res, Value::object({{"state", 0}, {"key", stored->key}}));
    });

    server.Get(R"(/(.*))", [&store](const httplib::Request& req, httplib::Response& res) {
        if (!authorizedUser(req, store)) {
            refuse(res);
            return;
        }
        const auto file = store.fileByKey(req.matches[1].str());
        std::ifstream in;
        if (file) in.open(file->path, std::ios::binary);
        if (!file || !in) {
            JsonRoutes::answerCode(res, ResultCodes{}, 404, 404, "no such file");
            return;
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        res.set_content(ss.str(), file->contentType);
    });
}

} // namespace standin
