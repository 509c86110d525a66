// Arbitrary stored forms of passwords, as a damaged or hostile SYSUSERS row
// holds them, checked against an arbitrary user id and password; and the
// legacy form of every column width below the hashed form's, which must
// check as the password it was made from. The input is a byte with the user
// id's length, one with the password's, the user id, the password and the
// stored bytes. A hashed form's iteration count is kept below 1024 unless
// it lies beyond what a check accepts (so that each input runs quickly). A
// crash, a hang, a leak or a form that does not check is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lib/brisant/records/storedpassword.h"

namespace {

constexpr std::size_t kIterationsAt = 5;
constexpr std::uint32_t kMostChecked = 10'000'000;

// Keeps a hashed form's iteration count cheap to check.
void CheapIterations(std::vector<std::uint8_t>& stored) {
    if (!ks::brisant::IsHashedForm(stored)) {
        return;
    }
    std::uint32_t iterations = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        iterations = (iterations << 8) | stored[kIterationsAt + i];
    }
    if (iterations >= 1024 && iterations <= kMostChecked) {
        stored[kIterationsAt] = 0;
        stored[kIterationsAt + 1] = 0;
        stored[kIterationsAt + 2] &= 0x03;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::string_view user_id = input.substr(0, data[0]);
    const std::string_view password = input.substr(user_id.size(), data[1]);
    const std::string_view rest = input.substr(user_id.size() + password.size());
    std::vector<std::uint8_t> stored(rest.begin(), rest.end());
    CheapIterations(stored);
    ks::brisant::CheckPassword(user_id, password, stored);

    const std::size_t width = 1 + data[0] % (ks::brisant::kHashedFormLength - 1);
    const std::vector<std::uint8_t> legacy = ks::brisant::StorePassword(user_id, password, width);
    if (legacy.size() != width || ks::brisant::CheckPassword(user_id, password, legacy) !=
                                      ks::brisant::PasswordCheck::kMatchesLegacyForm) {
        std::abort();
    }
    std::string secret(password);
    ks::brisant::ForgetSecret(secret);
    if (secret.find_first_not_of('\0') != std::string::npos) {
        std::abort();
    }
    return 0;
}
