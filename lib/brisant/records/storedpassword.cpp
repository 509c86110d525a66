// Stored forms of passwords: hashing, checking, the legacy form.
#include "lib/brisant/records/storedpassword.h"

#include <algorithm>
#include <array>

#include "lib/base/platform/process/passwordhash.h"
#include "lib/brisant/records/adminrecords.h"

namespace ks::brisant {
namespace {

constexpr std::array<std::uint8_t, 5> kTag = {'K', 'S', 'P', '2', 1};
constexpr std::size_t kSaltLength = 16;
constexpr std::size_t kHashLength = 32;
// Each offset follows from the field before it: the count at 5, the salt at 5 + 4 = 9, the hash at
// 9 + 16 = 25, and the end at 25 + 32 = 57. The assertion below stops the build if a field changes
// size without kHashedFormLength.
constexpr std::size_t kIterationsAt = kTag.size();
constexpr std::size_t kSaltAt = kIterationsAt + 4;
constexpr std::size_t kHashAt = kSaltAt + kSaltLength;
static_assert(kHashAt + kHashLength == kHashedFormLength);
// Beyond this the iteration count of a stored form is refused: a damaged
// or hostile SYSUSERS row must not hold a logon for hours.
constexpr std::uint32_t kMostIterations = 10'000'000;

// Collects the differences of all bytes instead of stopping at the first, so the time taken does
// not tell how many leading bytes agree. Only unequal lengths return early.
bool SameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    if (a.size() != b.size()) {
        return false;
    }
    unsigned difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned>(a[i] ^ b[i]);
    }
    return difference == 0;
}

// The length shapes the result, because the scramble pairs bytes from both ends. A form can
// therefore only be compared with one made for the same length.
std::vector<std::uint8_t> LegacyForm(std::string_view user_id, std::string_view password,
                                     std::size_t length) {
    std::vector<std::uint8_t> form(length);
    BNEncodePasswordS(user_id.data(), static_cast<DBCLEN>(user_id.size()), password.data(),
                      static_cast<DBCLEN>(password.size()), form.data(),
                      static_cast<DBCLEN>(length));
    return form;
}

bool MatchesLegacyForm(std::string_view user_id, std::string_view password,
                       std::span<const std::uint8_t> stored) {
    if (SameBytes(LegacyForm(user_id, password, stored.size()), stored)) {
        return true;
    }
    // A form of the default 8 bytes in a wider column that pads with zeros.
    constexpr std::size_t kDefaultLength = 8;
    // For example, a 20-byte column with an 8-byte form has twelve zeros after it. The form made
    // for 20 bytes does not match then, so the first 8 bytes are compared with a form made for 8.
    const bool padded =
        stored.size() > kDefaultLength && std::all_of(stored.begin() + kDefaultLength, stored.end(),
                                                      [](std::uint8_t b) { return b == 0; });
    return padded &&
           SameBytes(LegacyForm(user_id, password, kDefaultLength), stored.first(kDefaultLength));
}

}  // namespace

// The size is tested first, so the tag comparison and the fixed offsets used by CheckPassword stay
// within the bytes. Bytes beyond the form, such as column padding, are ignored.
bool IsHashedForm(std::span<const std::uint8_t> stored) {
    return stored.size() >= kHashedFormLength &&
           std::equal(kTag.begin(), kTag.end(), stored.begin());
}

std::vector<std::uint8_t> StorePassword(std::string_view user_id, std::string_view password,
                                        std::size_t capacity) {
    // A capacity of 56 still gives the legacy form, filling the whole column. From 57 on the
    // result is 57 bytes, however wide the column is.
    if (capacity < kHashedFormLength) {
        return LegacyForm(user_id, password, capacity);
    }
    std::vector<std::uint8_t> form(kHashedFormLength);
    std::copy(kTag.begin(), kTag.end(), form.begin());
    // Most significant byte first: 600000 is 0x000927C0 and is stored as 00 09 27 C0.
    for (std::size_t i = 0; i < 4; ++i) {
        form[kIterationsAt + i] = static_cast<std::uint8_t>(kHashIterations >> (24 - 8 * i));
    }
    // The salt is a view into the form, so the random bytes land in their final place. They must
    // be drawn before the hash is derived from them.
    const std::span<std::uint8_t> salt(form.data() + kSaltAt, kSaltLength);
    if (!os::SecureRandomBytes(salt) ||
        !os::DerivePbkdf2Sha256(password, salt, kHashIterations,
                                std::span(form.data() + kHashAt, kHashLength))) {
        return {};
    }
    return form;
}

PasswordCheck CheckPassword(std::string_view user_id, std::string_view password,
                            std::span<const std::uint8_t> stored) {
    // An empty stored form stands for no password and accepts only an empty one. The result is the
    // legacy match, which marks it as due to be stored again.
    if (stored.empty()) {
        return password.empty() ? PasswordCheck::kMatchesLegacyForm : PasswordCheck::kRefused;
    }
    if (!IsHashedForm(stored)) {
        return MatchesLegacyForm(user_id, password, stored) ? PasswordCheck::kMatchesLegacyForm
                                                            : PasswordCheck::kRefused;
    }
    // Reads the count back from the form instead of using kHashIterations, so forms stored with
    // another count can still be checked after that constant changes.
    std::uint32_t iterations = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        iterations = (iterations << 8) | stored[kIterationsAt + i];
    }
    std::array<std::uint8_t, kHashLength> hash{};
    // The count is tested before the derivation, whose cost grows with it. A failed derivation
    // refuses the password too.
    if (iterations == 0 || iterations > kMostIterations ||
        !os::DerivePbkdf2Sha256(password, stored.subspan(kSaltAt, kSaltLength), iterations, hash)) {
        return PasswordCheck::kRefused;
    }
    return SameBytes(hash, stored.subspan(kHashAt, kHashLength)) ? PasswordCheck::kMatches
                                                                 : PasswordCheck::kRefused;
}

void ForgetSecret(std::string& secret) {
    // Writes through a volatile pointer cannot be dropped by the compiler, as plain writes to a
    // string about to be destroyed could be. The string keeps its length.
    volatile char* bytes = secret.data();
    for (std::size_t i = 0; i < secret.size(); ++i) {
        bytes[i] = 0;
    }
}

// The derived hash is thrown away, since only the time counts. It matches the cost of forms stored
// with kHashIterations, so the count here has to follow StorePassword.
void SpendCheckTime(std::string_view password) {
    std::array<std::uint8_t, kSaltLength> salt{};
    std::array<std::uint8_t, kHashLength> hash{};
    os::DerivePbkdf2Sha256(password, salt, kHashIterations, hash);
}

}  // namespace ks::brisant
