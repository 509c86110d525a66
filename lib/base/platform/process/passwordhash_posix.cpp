// Password hashing through OpenSSL's libcrypto.
#include "lib/base/platform/process/passwordhash.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>

namespace ks::os {

// Derives PBKDF2 keys and draws random bytes with libcrypto, whose calls take int lengths and
// return 1 on success. Sizes are therefore checked against INT_MAX before each cast, and zero
// iterations are refused.
bool DerivePbkdf2Sha256(std::string_view password, std::span<const std::uint8_t> salt,
                        std::uint32_t iterations, std::span<std::uint8_t> out) {
    if (password.size() > INT_MAX || salt.size() > INT_MAX || out.size() > INT_MAX ||
        iterations == 0 || iterations > INT_MAX) {
        return false;
    }
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), static_cast<int>(iterations),
                             EVP_sha256(), static_cast<int>(out.size()), out.data()) == 1;
}

bool SecureRandomBytes(std::span<std::uint8_t> out) {
    // The size test comes first, so an oversized request fails without calling RAND_bytes.
    return out.size() <= INT_MAX && RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
}

}  // namespace ks::os
