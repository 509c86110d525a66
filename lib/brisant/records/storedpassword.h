// The stored form of a password in SYSUSERS: a salted PBKDF2-HMAC-SHA-256
// hash wherever the PASSWORD column holds one, else (a column of fewer than
// kHashedFormLength bytes) the legacy scramble of BNEncodePasswordS.
//
// Hashed form, kHashedFormLength bytes: "KSP2", a version byte 1, the
// iteration count (4 bytes, most significant first), 16 bytes of salt and
// the 32-byte hash. Checking accepts both forms; a password that matches a
// legacy form is due to be stored again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ks::brisant {

inline constexpr std::size_t kHashedFormLength = 57;
inline constexpr std::uint32_t kHashIterations = 600000;

enum class PasswordCheck { kRefused, kMatches, kMatchesLegacyForm };

// The stored form for a PASSWORD column of `capacity` bytes; empty when the
// system's random source or hash fails.
std::vector<std::uint8_t> StorePassword(std::string_view user_id, std::string_view password,
                                        std::size_t capacity);

// Whether `password` is the password of `stored`, in time that does not
// depend on where the bytes differ.
PasswordCheck CheckPassword(std::string_view user_id, std::string_view password,
                            std::span<const std::uint8_t> stored);

// Costs what checking a hashed form costs: for user ids that do not exist,
// so that their refusal takes as long as a wrong password's.
void SpendCheckTime(std::string_view password);

// Overwrites a text that held a password before its memory is given back.
void ForgetSecret(std::string& secret);

// Whether `stored` begins with the hashed form.
bool IsHashedForm(std::span<const std::uint8_t> stored);

}  // namespace ks::brisant
