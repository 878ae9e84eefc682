// The security server's TLS: trusted with the test CA, refused without it.

#include "StandinTestSupport.h"
#include "standin/Certificates.h"

#include <gtest/gtest.h>

namespace standin::test {
namespace {

using foundation::Value;

const Value kLogin = Value::object({{"account", "13800000001"}, {"password", crypto::md5Hex("teach001")}});

TEST(StandinTls, TheTestCaIsTrustedForLoopback) {
    auto& s = sharedStandin();
    auto client = s.security();
    const Answer a = postJson(*client, "/v2/login", kLogin);
    EXPECT_EQ(a.error, httplib::Error::Success);
    EXPECT_EQ(a.body["state"], Value(0));
}

TEST(StandinTls, WithoutTheTestCaTheCertificateIsRefused) {
    auto& s = sharedStandin();
    // The system store alone does not know the test CA.
    auto system = s.security(/*trustTestCa=*/false);
    EXPECT_EQ(postJson(*system, "/v2/login", kLogin).error, httplib::Error::SSLServerVerification);

    // Nor does another CA of the same name.
    TempDir other;
    auto otherCa = Certificates::make(other.path);
    ASSERT_TRUE(otherCa);
    auto wrong = s.security(false);
    wrong->set_ca_cert_path(otherCa->caCert);
    EXPECT_EQ(postJson(*wrong, "/v2/login", kLogin).error, httplib::Error::SSLServerVerification);
}

TEST(StandinTls, CertificatesAreMadeOnceAndReused) {
    TempDir dir;
    auto first = Certificates::ensure(dir.path);
    ASSERT_TRUE(first);
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string ca = read(first->caCert);
    auto second = Certificates::ensure(dir.path);
    ASSERT_TRUE(second);
    EXPECT_EQ(read(second->caCert), ca);
    EXPECT_EQ(std::filesystem::status(first->serverKey).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);

    // A damaged server certificate is made anew, with its CA.
    { std::ofstream(first->serverCert) << "not a certificate"; }
    auto third = Certificates::ensure(dir.path);
    ASSERT_TRUE(third);
    EXPECT_NE(read(third->caCert), ca);
    EXPECT_NE(read(third->serverCert), "not a certificate");
}

} // namespace
} // namespace standin::test
