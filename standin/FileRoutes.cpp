#include "standin/FileRoutes.h"

#include "platform/foundation/Base64.h"
#include "standin/Faults.h"
#include "standin/JsonRoutes.h"
#include "standin/RateLimit.h"
#include "standin/RouteContext.h"
#include "standin/Store.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <httplib.h>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

namespace standin {

using foundation::Value;

namespace {

const ResultCodes kUploadCodes{"state"};

bool isKnownLocation(const std::string& location) {
    return location == "chat" || location == "audio" || location == "circle" || location == "head";
}

bool startsWith(const std::string& bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() && bytes.compare(0, prefix.size(), prefix) == 0;
}

// The media type of the bytes themselves, for the kinds that chat messages carry; empty
// when they are none of them.
std::string sniffedType(const std::string& bytes) {
    if (startsWith(bytes, "\xFF\xD8\xFF")) return "image/jpeg";
    if (startsWith(bytes, "\x89PNG\r\n\x1A\n")) return "image/png";
    if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a")) return "image/gif";
    if (startsWith(bytes, "#!AMR\n")) return "audio/amr";
    if (startsWith(bytes, "RIFF") && bytes.size() >= 12 && bytes.compare(8, 4, "WAVE") == 0)
        return "audio/wav";
    return {};
}

// What a location takes: AMR voice in audio (the client converts its recordings before
// sending; a WAV here is a fault of the sender), pictures everywhere else. Files are served
// back to browsers and web views, so nothing else may pass for a picture.
bool fitsLocation(const std::string& location, const std::string& sniffed) {
    if (location == "audio") return sniffed == "audio/amr";
    return sniffed.rfind("image/", 0) == 0;
}

// Short-lived addresses of voice files.
class SharedLinks {
public:
    std::string add(const std::string& key) {
        std::lock_guard lock(m_mutex);
        const auto now = std::chrono::steady_clock::now();
        std::erase_if(m_links, [now](const auto& link) { return link.second.expires <= now; });
        const std::string token = Store::randomHex(16);
        m_links[token] = {key, now + kLifetime};
        return token;
    }
    std::optional<std::string> keyOf(const std::string& token) {
        std::lock_guard lock(m_mutex);
        auto it = m_links.find(token);
        if (it == m_links.end() || it->second.expires <= std::chrono::steady_clock::now())
            return std::nullopt;
        return it->second.key;
    }

private:
    static constexpr std::chrono::minutes kLifetime{10};
    struct Link {
        std::string key;
        std::chrono::steady_clock::time_point expires;
    };
    std::mutex m_mutex;
    std::map<std::string, Link> m_links;
};

// With the type its bytes show, never one an uploader named (files stored before uploads were
// checked too), and no sniffing by the reader.
void serveFile(const StoredFile& file, httplib::Response& res) {
    std::ifstream in(file.path, std::ios::binary);
    if (!in) {
        JsonRoutes::answerCode(res, ResultCodes{}, 404, 404, "no such file");
        return;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string bytes = ss.str();
    std::string type = sniffedType(bytes);
    // Voice goes as plain bytes: the web pages' voice download takes no audio type but WAV, and
    // the chat's takes plain bytes as well.
    if (type.empty() || type == "audio/amr") type = "application/octet-stream";
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_content(std::move(bytes), type);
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

namespace {

void upload(const RouteContext& context, const httplib::Request& req, httplib::Response& res) {
    Store& store = context.store;
    if (JsonRoutes::applyFault(context.faults, "/upload", kUploadCodes, res)) return;
    const auto uid = FileRoutes::authorizedUser(req, store);
    if (!uid) {
        refuse(res);
        return;
    }
    if (!req.is_multipart_form_data()) {
        JsonRoutes::answerCode(res, kUploadCodes, kUploadCodes.badInput, 400, "a multipart form is expected");
        return;
    }
    if (req.has_file("ssid") && !store.sessionUser(req.get_file_value("ssid").content)) {
        JsonRoutes::answerCode(res, kUploadCodes, kUploadCodes.invalidSession, 200,
                               "the session is not valid");
        return;
    }
    if (!req.has_file("location")) {
        JsonRoutes::answerCode(res, kUploadCodes, kUploadCodes.badInput, 400,
                               "the part \"location\" is missing");
        return;
    }
    const std::string location = req.get_file_value("location").content;
    if (!isKnownLocation(location)) {
        JsonRoutes::answerCode(res, kUploadCodes, kUploadCodes.badInput, 200,
                               "\"location\" must be chat, audio, circle or head");
        return;
    }
    if (!req.has_file("filename") || req.get_file_value("filename").content.empty()) {
        JsonRoutes::answerCode(res, kUploadCodes, kUploadCodes.badInput, 400,
                               "the file part \"filename\" is missing");
        return;
    }
    const auto part = req.get_file_value("filename");
    const std::string sniffed = sniffedType(part.content);
    if (!fitsLocation(location, sniffed)) {
        JsonRoutes::answerCode(res, kUploadCodes, kUploadCodes.badInput, 200,
                               location == "audio" ? "a voice file must be AMR"
                                                   : "a picture must be a JPEG, PNG or GIF picture");
        return;
    }
    // One user's uploads of a day are bounded, so that no account fills the disk every user's
    // messages need: past it nothing is written. A file takes a block of the disk however
    // small it is, so that a flood of tiny files costs as much.
    constexpr std::size_t kLeastFileBytes = 4096;
    if (context.uploadBytes.take(userKey(*uid), std::max(part.content.size(), kLeastFileBytes))) {
        JsonRoutes::answerCode(res, kUploadCodes, kUploadCodes.badInput, 200,
                               "this user's uploads of the day are full");
        return;
    }
    // The client labels every file part "multipart/form-data": what the bytes are decides.
    // The stored file is named by its new key; the uploader's file name is not used.
    auto stored = store.addFile(location, *uid, sniffed, part.content);
    if (!stored) {
        JsonRoutes::answerCode(res, kUploadCodes, kUploadCodes.serverError, 200, "the file was not stored");
        return;
    }
    JsonRoutes::answer(res, Value::object({{"state", 0}, {"key", stored->key}}));
}

void serveSharedLink(Store& store, SharedLinks& links, const httplib::Request& req, httplib::Response& res) {
    const auto key = links.keyOf(req.matches[1].str());
    const auto file = key ? store.fileByKey(*key) : std::nullopt;
    if (!file) {
        JsonRoutes::answerCode(res, ResultCodes{}, 404, 404, "no such link");
        return;
    }
    serveFile(*file, res);
}

void download(Store& store, SharedLinks& links, const httplib::Request& req, httplib::Response& res) {
    if (!FileRoutes::authorizedUser(req, store)) {
        refuse(res);
        return;
    }
    const auto file = store.fileByKey(req.matches[1].str());
    if (!file) {
        JsonRoutes::answerCode(res, ResultCodes{}, 404, 404, "no such file");
        return;
    }
    if (file->location == "audio") {
        res.set_redirect("/shared/" + links.add(file->key));
        return;
    }
    serveFile(*file, res);
}

} // namespace

void FileRoutes::mount(const RouteContext& context) {
    Store& store = context.store;
    context.files.Post("/upload", [&context](const httplib::Request& req, httplib::Response& res) {
        upload(context, req, res);
    });
    auto links = std::make_shared<SharedLinks>();
    context.files.Get(R"(/shared/([0-9a-f]{32}))",
                      [&store, links](const httplib::Request& req, httplib::Response& res) {
                          serveSharedLink(store, *links, req, res);
                      });
    context.files.Get(R"(/(.*))", [&store, links](const httplib::Request& req, httplib::Response& res) {
        download(store, *links, req, res);
    });
}

} // namespace standin
