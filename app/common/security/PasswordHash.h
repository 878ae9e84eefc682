#pragma once

#include <string>
#include <string_view>

namespace school {

// The password check kept on the device for the offline log-in: a salted, slow hash in a
// text that names its own method and cost,
//   "pbkdf2-sha256$<iterations>$<salt, Base64>$<hash, Base64>",
// so that a stronger setting later still reads the rows written before it.
class PasswordHash {
public:
    static constexpr int kIterations = 100000;
    static constexpr std::size_t kSaltBytes = 16;
    static constexpr std::size_t kHashBytes = 32;

    PasswordHash() = delete;

    // A new hash of the password as typed, with a fresh random salt.
    static std::string make(std::string_view password);
    // Whether the password as typed matches a stored hash. Anything that is not a hash of
    // this form (an empty column, a bare digest, a damaged text) does not match.
    static bool verify(std::string_view password, std::string_view stored);
};

} // namespace school
