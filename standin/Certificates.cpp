#include "standin/Certificates.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

namespace standin {

namespace {

// Turns an OpenSSL free function into a unique_ptr deleter, so no function pointer is stored in
// each pointer.
template <class T, void (*Free)(T*)> struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

void freeExtension(X509_EXTENSION* e) {
    X509_EXTENSION_free(e);
}
using ExtPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, freeExtension>>;

// Ten years of 365 days: 10 × 365 × 24 × 3600 = 315,360,000 seconds, with leap days ignored.
constexpr long kValiditySeconds = 10L * 365 * 24 * 3600;

KeyPtr newKey() {
    // Null when OpenSSL cannot make the key; make checks for that.
    return KeyPtr(EVP_EC_gen("P-256"));
}

bool addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    // No configuration database is set, so each value string must be complete in itself. The
    // issuer and subject are given so that "hash" and "keyid:always" can be worked out from them.
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    // X509_add_ext stores its own copy, so the extension made here is freed when ext goes out of
    // scope.
    ExtPtr ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

CertPtr newCertificate(EVP_PKEY* key, const char* commonName, long serial) {
    CertPtr cert(X509_new());
    if (!cert) return nullptr;
    // The version field counts from zero, so 2 means an X.509 v3 certificate, which the extensions
    // need.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // notBefore is set an hour in the past, so a client whose clock is slightly behind still
    // accepts the certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValiditySeconds);
    X509_set_pubkey(cert.get(), key);
    // Only the subject name is filled in here; each caller sets the issuer name before signing.
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Stand-in test"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                               -1, -1, 0);
    return cert;
}

// Writes through a temporary file and a rename, so a crash never leaves half a PEM.
core::Status writePem(const std::string& path, mode_t mode, const std::function<bool(BIO*)>& write) {
    // The mode takes effect only when the file is created, and the umask can narrow it further.
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return core::makeError(tmp + ": cannot create");
    FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        return core::makeError(tmp + ": cannot open");
    }
    // With BIO_CLOSE the BIO owns the FILE, so resetting the BIO closes the file before the
    // rename. If the BIO cannot be made, the FILE is closed here instead.
    BioPtr bio(BIO_new_fp(f, BIO_CLOSE));
    if (!bio) {
        std::fclose(f);
        return core::makeError(tmp + ": cannot open");
    }
    // A failed flush counts as a failed write, and the temporary file is then removed.
    const bool ok = write(bio.get()) && BIO_flush(bio.get()) == 1;
    bio.reset();
    std::error_code ec;
    if (!ok) {
        std::filesystem::remove(tmp, ec);
        return core::makeError(path + ": cannot write");
    }
    // The rename replaces any file that is already at path.
    std::filesystem::rename(tmp, path, ec);
    if (ec) return core::makeError(path + ": " + ec.message());
    return {};
}

CertPtr readCertificate(const std::string& path) {
    BioPtr bio(BIO_new_file(path.c_str(), "rb"));
    if (!bio) return nullptr;
    return CertPtr(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

KeyPtr readKey(const std::string& path) {
    BioPtr bio(BIO_new_file(path.c_str(), "rb"));
    if (!bio) return nullptr;
    return KeyPtr(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
}

bool usable(const CertificateFiles& files) {
    CertPtr ca = readCertificate(files.caCert);
    CertPtr server = readCertificate(files.serverCert);
    KeyPtr key = readKey(files.serverKey);
    if (!ca || !server || !key) return false;
    EVP_PKEY* caKey = X509_get0_pubkey(ca.get());
    // X509_cmp_current_time is positive when the given time is later than now, so both notAfter
    // dates must still lie ahead.
    return caKey && X509_verify(server.get(), caKey) == 1 &&
           X509_check_private_key(server.get(), key.get()) == 1 &&
           X509_cmp_current_time(X509_get0_notAfter(server.get())) > 0 &&
           X509_cmp_current_time(X509_get0_notAfter(ca.get())) > 0;
}

} // namespace

CertificateFiles Certificates::pathsIn(const std::string& dir) {
    return {dir + "/ca.pem", dir + "/server.pem", dir + "/server-key.pem"};
}

core::Result<CertificateFiles> Certificates::ensure(const std::string& dir) {
    const CertificateFiles files = pathsIn(dir);
    if (usable(files)) return files;
    return make(dir);
}

core::Result<CertificateFiles> Certificates::make(const std::string& dir) {
    std::error_code ec;
    // create_directories also succeeds when dir already exists.
    std::filesystem::create_directories(dir, ec);
    if (ec) return core::makeError(dir + ": " + ec.message());

    KeyPtr caKey = newKey();
    KeyPtr serverKey = newKey();
    if (!caKey || !serverKey) return core::makeError("cannot make a key");

    // Random serials: a client that cached an older CA of the same name must not mix them up.
    long serials[2] = {0, 0};
    // One call fills both longs with random bytes.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(serials), sizeof serials) != 1)
        return core::makeError("no random bytes");
    // Shifting right by one keeps the value away from the most negative long, so labs cannot
    // overflow, and adding 1 makes the serial at least 1.
    CertPtr ca = newCertificate(caKey.get(), "Stand-in test CA", std::labs(serials[0] >> 1) + 1);
    if (!ca) return core::makeError("cannot make the CA certificate");
    // Issuer equals subject: the CA is self-issued and is signed below with its own key.
    X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
    // The CA's subject key identifier must exist before the server's authority key identifier is
    // added, because keyid:always takes it from the issuer.
    if (!addExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !addExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !addExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash") ||
        X509_sign(ca.get(), caKey.get(), EVP_sha256()) == 0)
        return core::makeError("cannot sign the CA certificate");

    CertPtr server = newCertificate(serverKey.get(), "127.0.0.1", std::labs(serials[1] >> 1) + 1);
    if (!server) return core::makeError("cannot make the server certificate");
    X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
    // The server certificate is signed with the CA's key, not its own, and this is what usable
    // later checks with the CA's public key.
    if (!addExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE") ||
        !addExtension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment") ||
        !addExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth") ||
        !addExtension(server.get(), ca.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") ||
        !addExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always") ||
        X509_sign(server.get(), caKey.get(), EVP_sha256()) == 0)
        return core::makeError("cannot sign the server certificate");

    const CertificateFiles files = pathsIn(dir);
    // The key is written first, with mode 0600, and the certificates follow with 0644. If a later
    // write fails, the files written before it stay replaced.
    if (auto s = writePem(files.serverKey, 0600,
                          [&](BIO* b) {
                              return PEM_write_bio_PrivateKey(b, serverKey.get(), nullptr, nullptr, 0,
                                                              nullptr, nullptr) == 1;
                          });
        !s)
        return s.error();
    if (auto s = writePem(files.serverCert, 0644,
                          [&](BIO* b) { return PEM_write_bio_X509(b, server.get()) == 1; });
        !s)
        return s.error();
    if (auto s = writePem(files.caCert, 0644, [&](BIO* b) { return PEM_write_bio_X509(b, ca.get()) == 1; });
        !s)
        return s.error();
    return files;
}

} // namespace standin
