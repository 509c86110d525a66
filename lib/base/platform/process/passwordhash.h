// Password hashing and random bytes from the platform's cryptographic
// library: OpenSSL's libcrypto on POSIX, CNG (bcrypt.dll) on Windows. Both
// give the same PBKDF2 bytes, so stored forms move between platforms.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ks::os {

// PBKDF2 with HMAC-SHA-256 of `password` over `salt`, `iterations` rounds,
// filling `out`. False when the library fails.
bool DerivePbkdf2Sha256(std::string_view password, std::span<const std::uint8_t> salt,
                        std::uint32_t iterations, std::span<std::uint8_t> out);

// `out` filled from the system's cryptographic random source; false on
// failure.
bool SecureRandomBytes(std::span<std::uint8_t> out);

}  // namespace ks::os
