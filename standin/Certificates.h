#pragma once

#include "platform/core/Result.h"

#include <string>

namespace standin {

// Paths of the PEM files the HTTPS listener and its clients need.
struct CertificateFiles {
    std::string caCert;     // the test CA, for clients to trust
    std::string serverCert; // for 127.0.0.1 and localhost, signed by the CA
    std::string serverKey;  // readable by the owner only
};

// A test CA and a server certificate made with OpenSSL. The CA's key is thrown away once
// the server certificate is signed, so nothing else can be signed with it later.
class Certificates {
public:
    // Reuses the files in dir when they are there, parse, match and have not expired;
    // otherwise makes them anew.
    static core::Result<CertificateFiles> ensure(const std::string& dir);
    // Makes a fresh CA and server certificate into dir, replacing what is there.
    static core::Result<CertificateFiles> make(const std::string& dir);
    static CertificateFiles pathsIn(const std::string& dir);
};

} // namespace standin
