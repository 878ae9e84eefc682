/*
 * Writes and checks self-describing PBKDF2-SHA256 password hashes. make puts a fresh salt, the
 * fixed cost and the derived key into one "$"-separated text. verify splits such a text and checks
 * every part. It then derives again with the stored cost and length and compares the two in
 * constant time.
 */
#include "common/security/PasswordHash.h"

#include "platform/crypto/Crypto.h"
#include "platform/foundation/Base64.h"

#include <charconv>
#include <vector>

namespace school {

namespace {

constexpr std::string_view kMethod = "pbkdf2-sha256";
// Bounds on what a stored text may ask for, so a damaged row cannot stall the log-in.
constexpr int kMaxIterations = 10'000'000;

std::string compose(int iterations, const foundation::Data& salt, const foundation::Data& hash) {
    return std::string(kMethod) + "$" + std::to_string(iterations) + "$" + foundation::base64::encode(salt) +
           "$" + foundation::base64::encode(hash);
}

// Every separator starts a new part, so empty parts are kept: "a$$b" gives "a", "" and "b", and a
// trailing "$" gives a final empty part.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

} // namespace

std::string PasswordHash::make(std::string_view password) {
    const auto salt = crypto::randomBytes(kSaltBytes);
    return compose(kIterations, salt, crypto::pbkdf2Sha256(password, salt, kIterations, kHashBytes));
}

bool PasswordHash::verify(std::string_view password, std::string_view stored) {
    const auto parts = split(stored, '$');
    if (parts.size() != 4 || parts[0] != kMethod) return false;

    int iterations = 0;
    const auto [end, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
    // The count must use every character and lie between 1 and kMaxIterations, so "0", "12x" and
    // "-5" all fail.
    if (ec != std::errc() || end != parts[1].data() + parts[1].size() || iterations < 1 ||
        iterations > kMaxIterations)
        return false;

    const auto salt = foundation::base64::decode(parts[2]);
    const auto expected = foundation::base64::decode(parts[3]);
    // Hashes of up to 64 bytes are accepted, and the stored length decides how many bytes are
    // derived, so rows with other hash lengths still check.
    if (!salt || salt->empty() || !expected || expected->empty() || expected->size() > 64) return false;

    const auto actual = crypto::pbkdf2Sha256(password, *salt, iterations, expected->size());
    return crypto::constantTimeEquals(
        std::string_view(reinterpret_cast<const char*>(actual.data()), actual.size()),
        std::string_view(reinterpret_cast<const char*>(expected->data()), expected->size()));
}

} // namespace school
