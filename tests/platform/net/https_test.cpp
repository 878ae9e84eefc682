#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "tests/support/io_wait.h"
#include "tests/support/test_http_server.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <optional>
#include <unistd.h>

namespace net {
namespace {

namespace fs = std::filesystem;

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

// Builds one v3 extension from an OpenSSL config string such as "CA:TRUE". It returns void so the
// gtest ASSERT can leave it early when OpenSSL rejects the string, and then nothing is added.
void addExtension(X509* cert, X509V3_CTX* ctx, int nid, const char* value) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, ctx, nid, value);
    ASSERT_NE(ext, nullptr) << value;
    // X509_add_ext stores its own copy, so the built extension is freed right after; -1 appends it
    // at the end.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for key, signed by issuer (itself when null): a CA, or a server for 127.0.0.1.
CertPtr makeCertificate(EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey, const char* commonName, bool ca) {
    // Shared across calls, so each certificate made in this process gets a distinct serial; the
    // pre-increment makes the first one 2.
    static long serial = 1;
    CertPtr cert(X509_new(), X509_free);
    // The version field is zero-based, so 2 marks an X.509 v3 certificate, which the extensions
    // below need.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), ++serial);
    // Valid from an hour ago to a day ahead, which leaves room for clock skew between signing and
    // the handshake.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                               -1, -1, 0);
    // With no issuer the certificate names itself as issuer, making it self-signed.
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context's issuer is the certificate itself when self-signed; the authority key
    // identifier below takes the issuer's key identifier from it.
    X509V3_set_ctx(&ctx, issuer ? issuer : cert.get(), cert.get(), nullptr, nullptr, 0);
    // Added before the authority key identifier because, for a self-signed CA, "keyid:always"
    // copies this very value and needs it present.
    addExtension(cert.get(), &ctx, NID_subject_key_identifier, "hash");
    addExtension(cert.get(), &ctx, NID_authority_key_identifier, "keyid:always");
    if (ca) {
        // The critical CA flag plus keyCertSign let a verifier accept this certificate as the
        // signer of the server certificate.
        addExtension(cert.get(), &ctx, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), &ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(cert.get(), &ctx, NID_basic_constraints, "CA:FALSE");
        // The server is reached by IP, so the client's host check matches this IP entry rather
        // than the common name.
        addExtension(cert.get(), &ctx, NID_subject_alt_name, "IP:127.0.0.1");
        addExtension(cert.get(), &ctx, NID_ext_key_usage, "serverAuth");
    }
    // Signed with the issuer's key; for the CA the caller passes its own key, which makes it
    // self-signed.
    X509_sign(cert.get(), issuerKey, EVP_sha256());
    return cert;
}

// Write is a PEM_write_* call bound to one object, and those return 1 on success. The file closes
// when this returns, so the PEM is on disk before a server or client reads it.
template <class Write> void writePem(const fs::path& path, Write write) {
    std::unique_ptr<FILE, decltype(&fclose)> file(std::fopen(path.c_str(), "w"), fclose);
    ASSERT_TRUE(file);
    ASSERT_EQ(write(file.get()), 1);
}

// A test CA and a server certificate it signed, as PEM files in a folder of their own.
struct TestPki {
    // The folder name joins the given name and the process id. Two PKIs in one test, such as
    // "first" and "second" below, and parallel test runs therefore never share files.
    explicit TestPki(const std::string& name = "pki") {
        dir = fs::temp_directory_path() / ("net-" + name + "-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        KeyPtr caKey(EVP_EC_gen("P-256"), EVP_PKEY_free);
        KeyPtr serverKey(EVP_EC_gen("P-256"), EVP_PKEY_free);
        // The CA signs itself with its own key; the server certificate is then signed with the
        // CA's key and carries the CA's name as issuer.
        auto ca = makeCertificate(caKey.get(), nullptr, caKey.get(), "Test CA", true);
        auto server = makeCertificate(serverKey.get(), ca.get(), caKey.get(), "127.0.0.1", false);
        writePem(caFile(), [&](FILE* f) { return PEM_write_X509(f, ca.get()); });
        writePem(certFile(), [&](FILE* f) { return PEM_write_X509(f, server.get()); });
        writePem(keyFile(), [&](FILE* f) {
            return PEM_write_PrivateKey(f, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr);
        });
    }
    // Removes every file in dir, including ones tests add there, such as the configured CA copy.
    ~TestPki() { fs::remove_all(dir); }
    fs::path caFile() const { return dir / "ca.pem"; }
    fs::path certFile() const { return dir / "server.pem"; }
    fs::path keyFile() const { return dir / "server.key"; }
    fs::path dir;
};

TEST(HttpsTest, TrustsTheConfiguredCaAndNothingElse) {
    TestPki pki;
    test::TestHttpServer https(
        std::make_unique<httplib::SSLServer>(pki.certFile().c_str(), pki.keyFile().c_str()));
    https.tls = true;
    ASSERT_TRUE(https.server().is_valid());
    https.server().Post("/v2/login", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"state":0})", "application/json");
    });
    https.start();

    core::RunLoop loop;
    struct Case {
        const char* name;
        std::vector<std::string> caFiles;
        bool accepted;
    };
    // Only the second case may connect. The generated CA is in no system store, and a CA path that
    // cannot be read leaves the client without it; both must surface as a transport failure with a
    // message.
    const Case cases[] = {
        {"system store only", {}, false},
        {"with the test CA", {pki.caFile().string()}, true},
        {"unreadable CA file", {(pki.dir / "missing.pem").string()}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        foundation::Config config;
        config.caFiles = c.caFiles;
        // A fresh client per case, so each configure starts from that case's CA list alone, while
        // the one loop is shared.
        HttpClient client(loop);
        client.configure(config);
        std::optional<HttpResponse> got;
        client.postJson(https.url("/v2/login"), foundation::Value::object({}),
                        [&](const HttpResponse& r) { got = r; });
        // ASSERT ends the test if no callback arrives within kIoWait, since the checks below
        // dereference got.
        ASSERT_TRUE(loop.runUntil([&] { return got.has_value(); }, test_support::kIoWait));
        if (c.accepted) {
            EXPECT_TRUE(got->ok()) << got->error;
            EXPECT_EQ(got->json["state"].intValue(), 0);
        } else {
            EXPECT_EQ(got->failure, HttpFailure::Transport);
            EXPECT_FALSE(got->error.empty());
        }
    }
}

TEST(HttpsTest, RedirectsNeverLeaveHttpsAndJsonPostsFollowNone) {
    TestPki pki;
    // A plain server that counts what reaches it in the clear.
    test::TestHttpServer plain;
    std::atomic<int> inTheClear{0};
    plain.server().Post("/v2/login", [&](const httplib::Request&, httplib::Response& res) {
        ++inTheClear;
        res.set_content(R"({"state":0})", "application/json");
    });
    plain.server().Get("/file", [&](const httplib::Request&, httplib::Response& res) {
        ++inTheClear;
        res.set_content("plain", "text/plain");
    });
    plain.server().Get("/to-file", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(plain.url("/file"), 302);
    });
    // "/v2/moved" itself does not count; only a post that followed its 307 on to /v2/login would
    // raise the counter.
    plain.server().Post("/v2/moved", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(plain.url("/v2/login"), 307);
    });
    plain.start();

    test::TestHttpServer https(
        std::make_unique<httplib::SSLServer>(pki.certFile().c_str(), pki.keyFile().c_str()));
    https.tls = true;
    ASSERT_TRUE(https.server().is_valid());
    https.server().Post("/v2/login", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(plain.url("/v2/login"), 307);
    });
    https.server().Get("/to-plain", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(plain.url("/file"), 302);
    });
    https.server().Get("/to-secure", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(https.url("/file"), 302);
    });
    https.server().Get("/file", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secure", "text/plain");
    });
    https.start();

    core::RunLoop loop;
    foundation::Config config;
    config.caFiles = {pki.caFile().string()};
    HttpClient client(loop);
    client.configure(config);
    struct Case {
        const char* name;
        bool post;
        std::string url;
        int status;       // what the client reports
        std::string body; // for GETs that arrive
    };
    // JSON posts report the 307 without following it, even from http to http. GETs follow
    // redirects except one that would drop from https to http, which comes back as the 302.
    const Case cases[] = {
        {"a JSON post from https to http", true, https.url("/v2/login"), 307, ""},
        {"a JSON post from http to http", true, plain.url("/v2/moved"), 307, ""},
        {"a GET from https to http", false, https.url("/to-plain"), 302, ""},
        {"a GET from https to https", false, https.url("/to-secure"), 200, "secure"},
        {"a GET from http to http", false, plain.url("/to-file"), 200, "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset per case so a failing case sees only requests it caused; 200 cases skip the check,
        // as the http GET does reach "/file" in the clear.
        inTheClear = 0;
        std::optional<HttpResponse> got;
        const auto done = [&](const HttpResponse& r) { got = r; };
        if (c.post)
            client.postJson(c.url, foundation::Value::object({{"account", "a"}, {"password", "digest"}}),
                            done);
        else
            client.get(c.url, done);
        ASSERT_TRUE(loop.runUntil([&] { return got.has_value(); }, test_support::kIoWait));
        if (c.status == 200) {
            EXPECT_TRUE(got->ok()) << got->error;
            EXPECT_EQ(got->body, c.body);
        } else {
            EXPECT_FALSE(got->ok());
            EXPECT_EQ(got->status, c.status) << got->error;
            // The unfollowed redirect must not have been retried in the clear: no counting route
            // on the plain server was hit.
            EXPECT_EQ(inTheClear, 0) << "nothing reached the plain server";
        }
    }
}

// A server serving the PKI's certificate, answering "/v2/login".
struct TlsServer {
    // https is built in the initializer list from the PKI's files, so the body can set tls,
    // register the route and start it.
    explicit TlsServer(const TestPki& pki)
        : https(std::make_unique<httplib::SSLServer>(pki.certFile().c_str(), pki.keyFile().c_str())) {
        https.tls = true;
        https.server().Post("/v2/login", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"state":0})", "application/json");
        });
        https.start();
    }
    test::TestHttpServer https;
};

// Uses EXPECT rather than ASSERT because gtest's ASSERT cannot return from a function with a
// value. On timeout the optional comes back empty, and callers ASSERT on it.
std::optional<HttpResponse> postAndWait(core::RunLoop& loop, HttpClient& client, const std::string& url) {
    std::optional<HttpResponse> got;
    client.postJson(url, foundation::Value::object({}), [&](const HttpResponse& r) { got = r; });
    EXPECT_TRUE(loop.runUntil([&] { return got.has_value(); }, test_support::kIoWait));
    return got;
}

// The certificates of a set of CA files are read once and kept, but a file that changed
// since (a service that made itself a new CA at the same path) is read again.
TEST(HttpsTest, AChangedCaFileIsReadAgain) {
    TestPki first("first"), second("second");
    TlsServer one(first), two(second);
    // A copy, so it can be overwritten below while first's own CA stays put; it sits in first.dir
    // and is removed with it.
    const fs::path configured = first.dir / "configured-ca.pem";
    fs::copy_file(first.caFile(), configured);

    core::RunLoop loop;
    foundation::Config config;
    config.caFiles = {configured.string()};
    HttpClient client(loop);
    client.configure(config);
    auto got = postAndWait(loop, client, one.https.url("/v2/login"));
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->ok()) << got->error;
    // Same client, same configured path: second's server certificate was signed by a CA not yet in
    // that file.
    got = postAndWait(loop, client, two.https.url("/v2/login"));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->failure, HttpFailure::Transport) << "the second CA is not trusted yet";

    // Rewrites the same path in place; the next request must see the new CA without configure
    // being called again.
    fs::copy_file(second.caFile(), configured, fs::copy_options::overwrite_existing);
    got = postAndWait(loop, client, two.https.url("/v2/login"));
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->ok()) << got->error;
}

} // namespace
} // namespace net
