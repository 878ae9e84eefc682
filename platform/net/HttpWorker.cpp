/*
 * Runs HTTP transfers on one background thread over a curl multi handle. add() and cancel() only
 * queue a job or an id under the mutex and wake the poll. Each round, run() takes both queues,
 * builds each job into a Transfer with begin(), removes cancelled ones with drop(), lets curl make
 * progress, and turns each finished handle into an HttpResponse in finish(), which hands it to the
 * deliver callback on the worker thread. Every TLS handshake swaps in a certificate store that
 * CaStores keeps per list of CA files.
 */
#include "platform/net/HttpWorker.h"

#include "platform/foundation/Json.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <curl/curl.h>
#include <map>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <sys/stat.h>
#include <unistd.h>

namespace net::detail {

namespace {

// An answer kept in memory larger than this is refused rather than filling the memory.
constexpr std::size_t kMaxBodyBytes = 64u * 1024u * 1024u;

// call_once runs curl_global_init a single time per process, even when several workers are
// constructed at once.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Strips spaces and tabs from both ends, and CR and LF from the back as well. For example,
// "Content-Type: text/html\r\n" split at the colon gives "Content-Type" and "text/html".
std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return std::string(s);
}

} // namespace

// The trusted certificates of each set of extra CA files: the system's (the CA file and
// directory curl would load) and the set's files, read into one store when a set is first
// used and shared by every later handshake with it. Curl itself would read the system's file
// again for each connection (its own cache is off whenever a CA directory is set, as it is by
// default, and it could not keep stores of different sets apart). A store is read again when
// one of its files has changed since (a service that made itself a new CA at the same path).
class HttpWorker::CaStores {
public:
    // A throwaway easy handle reports the CA file and directory curl would use. Either may stay
    // empty, and an empty one is then skipped when loading.
    CaStores() {
        if (CURL* probe = curl_easy_init()) {
            char* path = nullptr;
            if (curl_easy_getinfo(probe, CURLINFO_CAINFO, &path) == CURLE_OK && path) m_systemFile = path;
            path = nullptr;
            if (curl_easy_getinfo(probe, CURLINFO_CAPATH, &path) == CURLE_OK && path)
                m_systemDirectory = path;
            curl_easy_cleanup(probe);
        }
    }
    ~CaStores() {
        // The cache holds one reference to each store. A handshake that took a store through
        // SSL_CTX_set1_cert_store holds its own.
        for (auto& [files, kept] : m_stores)
            X509_STORE_free(kept.store);
    }
    CaStores(const CaStores&) = delete;
    CaStores& operator=(const CaStores&) = delete;

    // The store of the set, made now when it is new or one of its files changed, taking the
    // verification settings of `model` (what curl set on the handshake's own store); null
    // when a file cannot be read, whose name goes to badFile. Nothing failed is kept: a file
    // put right is read next time.
    X509_STORE* storeFor(const std::vector<std::string>& files, X509_STORE* model, std::string& badFile) {
        // The first stamp is the system CA file's, so a changed system file also rebuilds the
        // store of every set the next time that set is asked for.
        std::vector<Stamp> stamps = stampsOf(files);
        if (auto it = m_stores.find(files); it != m_stores.end()) {
            if (it->second.stamps == stamps) return it->second.store;
            X509_STORE_free(it->second.store);
            m_stores.erase(it);
        }
        X509_STORE* store = X509_STORE_new();
        if (!store) return nullptr;
        // Copying the model's verification parameters keeps the checks curl configured after its
        // store is replaced.
        X509_VERIFY_PARAM_set1(X509_STORE_get0_param(store), X509_STORE_get0_param(model));
        const auto load = [&](const std::string& path, bool directory) {
            if ((directory ? X509_STORE_load_path(store, path.c_str())
                           : X509_STORE_load_file(store, path.c_str())) == 1)
                return true;
            ERR_clear_error();
            badFile = path;
            return false;
        };
        // Loading runs in order: system file, system directory, then each configured file,
        // stopping at the first failure. Example: {"a.pem", "b.pem"} with b.pem unreadable gives
        // badFile "b.pem" and null, with nothing cached.
        bool loaded = (m_systemFile.empty() || load(m_systemFile, false)) &&
                      (m_systemDirectory.empty() || load(m_systemDirectory, true));
        for (auto it = files.begin(); loaded && it != files.end(); ++it)
            loaded = load(*it, false);
        if (!loaded) {
            X509_STORE_free(store);
            return nullptr;
        }
        // The key is the exact list, so {"a", "b"} and {"b", "a"} get separate stores.
        return m_stores.emplace(files, Kept{store, std::move(stamps)}).first->second.store;
    }

private:
    // What tells a changed file: its size and time of change (0 and 0 when it is missing).
    struct Stamp {
        off_t size = 0;
        std::int64_t changedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Kept {
        X509_STORE* store;
        std::vector<Stamp> stamps;
    };

    std::vector<Stamp> stampsOf(const std::vector<std::string>& files) const {
        std::vector<Stamp> stamps;
        stamps.reserve(files.size() + 1);
        const auto stampOf = [](const std::string& path) {
            struct stat st {};
            // A missing file or an empty path gives the zero stamp, so a file that appears later
            // counts as changed.
            if (path.empty() || ::stat(path.c_str(), &st) != 0) return Stamp{};
            // The change time is in nanoseconds. For example, 2 s and 5 ns gives 2000000005.
            return Stamp{st.st_size, std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
        };
        stamps.push_back(stampOf(m_systemFile));
        for (const auto& file : files)
            stamps.push_back(stampOf(file));
        return stamps;
    }

    std::string m_systemFile;
    std::string m_systemDirectory;
    std::map<std::vector<std::string>, Kept> m_stores;
};

// Everything one running transfer owns. Its address is curl's private and callback pointer, so it
// lives behind a unique_ptr in m_transfers and is never moved.
struct HttpWorker::Transfer {
    std::unique_ptr<HttpJob> job;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    curl_mime* mime = nullptr;
    std::string body;
    HttpHeaders responseHeaders;
    std::FILE* file = nullptr;
    std::string tempPath;
    bool fileFailed = false;
    bool tooLarge = false;
    std::uint64_t written = 0;
    std::string badCaFile;
    CaStores* caStores = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The easy handle is cleaned up first, because it still refers to the mime body and the
        // header list freed below.
        if (easy) curl_easy_cleanup(easy);
        if (mime) curl_mime_free(mime);
        if (headerList) curl_slist_free_all(headerList);
        // Removes any temporary download file left behind, so a failed or cancelled download
        // leaves no file.
        discardFile();
    }

    void discardFile() {
        if (file) std::fclose(file);
        file = nullptr;
        if (!tempPath.empty()) ::unlink(tempPath.c_str());
        tempPath.clear();
    }

    // Returning less than n makes curl abort the transfer, and the flags tell finish() why.
    // Example: maxBytes 1000, written 900 and a 200-byte chunk gives 1100 > 1000, so tooLarge.
    // In-memory bodies are capped at kMaxBodyBytes whatever the options say.
    static size_t onBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        if (t->file) {
            // A length stated up front is refused by curl; one that is not, here.
            if (t->job->maxBytes > 0 && t->written + n > t->job->maxBytes) {
                t->tooLarge = true;
                return 0;
            }
            t->written += n;
            if (std::fwrite(data, 1, n, t->file) != n) {
                t->fileFailed = true;
                return 0;
            }
            return n;
        }
        if (t->body.size() + n > kMaxBodyBytes) {
            t->tooLarge = true;
            return 0;
        }
        t->body.append(data, n);
        return n;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::string_view line(data, size * count);
        // Called once per header line, the status line included. Lines without a colon, such as
        // the blank end line, add nothing. Returning the full size lets the transfer continue.
        if (line.starts_with("HTTP/")) {
            t->responseHeaders.clear(); // a new answer: after a redirect or "100 Continue"
        } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
            t->responseHeaders.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
        }
        return size * count;
    }

    // Puts the store of the configured CA files (and the system's) in place of curl's.
    static CURLcode onSslContext(CURL*, void* sslContext, void* user) {
        // Returning an error aborts the handshake, and finish() then reports the file named in
        // badCaFile.
        auto* t = static_cast<Transfer*>(user);
        auto* ctx = static_cast<SSL_CTX*>(sslContext);
        X509_STORE* store = t->caStores->storeFor(t->job->caFiles, SSL_CTX_get_cert_store(ctx), t->badCaFile);
        if (!store) return CURLE_SSL_CACERT_BADFILE;
        SSL_CTX_set1_cert_store(ctx, store);
        return CURLE_OK;
    }
};

// Global init comes before the multi handle, and the thread starts last, so every member run()
// reads already exists.
HttpWorker::HttpWorker(Deliver deliver) : m_deliver(std::move(deliver)) {
    initCurlOnce();
    m_multi = curl_multi_init();
    m_caStores = std::make_unique<CaStores>();
    m_thread = std::thread([this] { run(); });
}

HttpWorker::~HttpWorker() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    // The wakeup cuts short curl_multi_poll, so run() sees m_stop at once rather than after up to
    // a second. The join comes before the multi cleanup because the thread uses that handle. Jobs
    // still queued are never delivered.
    curl_multi_wakeup(static_cast<CURLM*>(m_multi));
    m_thread.join();
    curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

void HttpWorker::add(std::unique_ptr<HttpJob> job) {
    {
        std::lock_guard lock(m_mutex);
        m_added.push_back(std::move(job));
    }
    // The job is begun on the next round of run(), not here.
    curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

void HttpWorker::cancel(std::uint64_t id) {
    {
        std::lock_guard lock(m_mutex);
        m_cancelled.push_back(id);
    }
    // An id unknown to the worker when the round runs, because it already finished or was never
    // begun, is ignored by drop().
    curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

void HttpWorker::run() {
    auto* multi = static_cast<CURLM*>(m_multi);
    for (;;) {
        std::vector<std::unique_ptr<HttpJob>> added;
        std::vector<std::uint64_t> cancelled;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop) break;
            added.swap(m_added);
            cancelled.swap(m_cancelled);
        }
        // New jobs are begun before cancels are applied, so a job added and cancelled in the same
        // round is dropped before it runs.
        for (auto& job : added)
            begin(std::move(job));
        for (auto id : cancelled)
            drop(id);

        int running = 0;
        curl_multi_perform(multi, &running);
        std::vector<std::pair<CURL*, CURLcode>> done;
        int left = 0;
        // Finished handles are gathered first, because finish() removes each handle from the
        // multi.
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg == CURLMSG_DONE) done.emplace_back(msg->easy_handle, msg->data.result);
        }
        for (auto [easy, result] : done) {
            Transfer* transfer = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&transfer));
            if (transfer) finish(*transfer, result);
        }
        // Waits up to 1000 ms for socket activity, a timeout of curl's or a wakeup from add,
        // cancel or the destructor.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Handles leave the multi before their Transfers, and with them the easy handles, are
    // destroyed.
    for (auto& [id, transfer] : m_transfers)
        curl_multi_remove_handle(multi, transfer->easy);
    m_transfers.clear();
}

void HttpWorker::drop(std::uint64_t id) {
    auto it = m_transfers.find(id);
    if (it == m_transfers.end()) return;
    // The handle leaves the multi before the Transfer's destructor cleans it up. Nothing is
    // delivered for a dropped transfer.
    curl_multi_remove_handle(static_cast<CURLM*>(m_multi), it->second->easy);
    m_transfers.erase(it);
}

void HttpWorker::begin(std::unique_ptr<HttpJob> job) {
    auto t = std::make_unique<Transfer>();
    t->job = std::move(job);
    const HttpJob& j = *t->job;
    const std::uint64_t id = j.id;
    // A failure before the handle is added is delivered at once. Returning then destroys t, which
    // frees what was set up so far.
    auto fail = [&](HttpFailure failure, std::string message) {
        HttpResponse r;
        r.failure = failure;
        r.error = std::move(message);
        m_deliver(id, std::move(r));
    };

    t->easy = curl_easy_init();
    if (!t->easy) return fail(HttpFailure::Request, "cannot start a transfer");
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, j.url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // What left over https stays on it: a redirect to http would send in the clear what
    // the request carries.
    const bool secure = j.url.size() >= 8 && curl_strnequal(j.url.c_str(), "https://", 8);
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, j.followsRedirects ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    // With this option curl refuses an announced length above the limit; onBody catches bodies
    // whose length is not announced.
    if (j.maxBytes > 0) curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(j.maxBytes));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // Curl reads no certificates of its own (nor keeps a store of its own): each handshake
    // gets the store of its set of CA files from caStores.
    curl_easy_setopt(e, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(e, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &Transfer::onSslContext);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, t.get());
    t->caStores = m_caStores.get();
    // A zero or negative timeout sets none. A positive one is rounded up to at least 1 ms, so it
    // never becomes 0. Example: 500 µs casts to 0 ms, so 1 ms is used; 60 s gives 60000.
    if (j.timeout > core::Duration::zero()) {
        const long ms = static_cast<long>(std::max<std::int64_t>(
            1, std::chrono::duration_cast<std::chrono::milliseconds>(j.timeout).count()));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, ms);
    }
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());

    for (const auto& [name, value] : j.headers) {
        // "Name;" is curl's way of sending a field with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        t->headerList = curl_slist_append(t->headerList, line.c_str());
    }
    if (j.post) {
        // No "Expect: 100-continue" round trip before larger bodies.
        t->headerList = curl_slist_append(t->headerList, "Expect:");
        if (j.form) {
            t->mime = curl_mime_init(e);
            for (const auto& [name, value] : j.form->fields) {
                curl_mimepart* part = curl_mime_addpart(t->mime);
                curl_mime_name(part, name.c_str());
                curl_mime_data(part, value.data(), value.size());
            }
            // File parts follow the text fields: the main file first, then moreFiles in order.
            std::vector<const MultipartFile*> files;
            if (j.form->file) files.push_back(&*j.form->file);
            for (const auto& more : j.form->moreFiles)
                files.push_back(&more);
            for (const MultipartFile* file : files) {
                curl_mimepart* part = curl_mime_addpart(t->mime);
                curl_mime_name(part, file->fieldName.c_str());
                if (!file->path.empty()) {
                    // An unreadable upload file fails the request with Request before anything is
                    // sent.
                    if (curl_mime_filedata(part, file->path.c_str()) != CURLE_OK)
                        return fail(HttpFailure::Request, "cannot read " + file->path);
                } else {
                    curl_mime_data(part, reinterpret_cast<const char*>(file->bytes.data()),
                                   file->bytes.size());
                }
                curl_mime_filename(part, file->fileName.c_str());
                curl_mime_type(part, file->contentType.c_str());
            }
            curl_easy_setopt(e, CURLOPT_MIMEPOST, t->mime);
        } else {
            // The size is set before the copy, so curl copies exactly that many bytes rather than
            // stopping at a zero byte.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(j.body.size()));
            curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, j.body.c_str());
        }
    }
    if (t->headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);

    if (!j.downloadPath.empty()) {
        // mkstemp replaces the XXXXXX with a unique suffix. Keeping the temporary file beside the
        // target keeps the later rename within one directory.
        std::string pattern = j.downloadPath + ".XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            return fail(HttpFailure::File, "cannot write " + j.downloadPath + ": " + std::strerror(errno));
        t->tempPath = pattern;
        t->file = ::fdopen(fd, "wb");
        if (!t->file) {
            ::close(fd);
            t->discardFile();
            return fail(HttpFailure::File, "cannot write " + j.downloadPath);
        }
    }

    // The handle joins the multi only after all setup succeeded, and the Transfer is stored only
    // once it has.
    if (curl_multi_add_handle(static_cast<CURLM*>(m_multi), e) != CURLM_OK)
        return fail(HttpFailure::Request, "cannot start a transfer");
    m_transfers.emplace(id, std::move(t));
}

// Checks run in order. A curl error gives File when writing failed, otherwise Transport with the
// most specific reason. A non-2xx status gives Status with the body, for example 404 gives "HTTP
// 404". A download is then committed; otherwise the body is kept and parsed when asked.
void HttpWorker::finish(Transfer& t, int resultCode) {
    const auto result = static_cast<CURLcode>(resultCode);
    const HttpJob& j = *t.job;
    HttpResponse r;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
    if (char* url = nullptr; curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url)
        r.finalUrl = url;
    r.headers = std::move(t.responseHeaders);

    if (result != CURLE_OK) {
        if (t.fileFailed) {
            r.failure = HttpFailure::File;
            r.error = "cannot write " + j.downloadPath;
        } else {
            r.failure = HttpFailure::Transport;
            if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
                r.error = "the answer is too large";
            else if (!t.badCaFile.empty())
                r.error = "cannot read the CA file " + t.badCaFile;
            else
                r.error = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(result);
        }
    } else if (r.status < 200 || r.status >= 300) {
        r.failure = HttpFailure::Status;
        r.error = "HTTP " + std::to_string(r.status);
        r.body = std::move(t.body);
    } else if (!j.downloadPath.empty()) {
        // Flush and fsync come before the close and rename, so the file is complete on disk when
        // it appears under its name.
        const bool written = std::fflush(t.file) == 0 && ::fsync(::fileno(t.file)) == 0;
        const bool closed = std::fclose(t.file) == 0;
        t.file = nullptr;
        if (!written || !closed || std::rename(t.tempPath.c_str(), j.downloadPath.c_str()) != 0) {
            r.failure = HttpFailure::File;
            r.error = "cannot write " + j.downloadPath + ": " + std::strerror(errno);
        } else {
            // Clearing tempPath keeps the destructor from unlinking a file that has already been
            // renamed.
            t.tempPath.clear();
            r.filePath = j.downloadPath;
        }
    } else {
        r.body = std::move(t.body);
        if (j.parseJson) {
            auto parsed = foundation::json::parse(r.body);
            if (parsed) {
                r.json = std::move(parsed.value());
            } else {
                r.failure = HttpFailure::Parse;
                r.error = parsed.error().message;
            }
        }
    }

    // id is copied first because drop() destroys the Transfer and the job that j refers to.
    const std::uint64_t id = j.id;
    drop(id); // the transfer is gone from here on
    m_deliver(id, std::move(r));
}

} // namespace net::detail
