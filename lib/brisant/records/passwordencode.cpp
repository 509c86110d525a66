// The legacy stored form of a password.
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "lib/brisant/records/adminrecords.h"
#include "lib/dbc/strings/dbcstring.h"

namespace {

// The fill table of the legacy form. Every program that reads a catalog
// written with this form uses these nine bytes.
constexpr std::array<KSBYTE_T, 9> kFill = {0x4B, 0x53, 0x9E, 0x27, 0xC1, 0x5A, 0x83, 0x3D, 0xF6};

// The argument must lie in 0 to 255, because the bit that leaves at the bottom comes back at the
// top through the shift by 7. 0x4B gives 0x25 from the right shift and 0x80 from the wrapped bit,
// together 0xA5.
KSBYTE_T RotateRight(unsigned value) {
    return static_cast<KSBYTE_T>(((value >> 1) | (value << 7)) & 0xFF);
}
KSBYTE_T RotateLeft(unsigned value) {
    return static_cast<KSBYTE_T>(((value << 1) | (value >> 7)) & 0xFF);
}

// DBC_NTS is compared before the sign is looked at, so a NUL-terminated text is measured and other
// negative lengths count as empty.
std::string_view Counted(const KSTCHAR_T* text, DBCLEN length) {
    return text == nullptr
               ? std::string_view()
               : std::string_view(text,
                                  static_cast<std::size_t>(length == DBC_NTS ? std::strlen(text)
                                                           : length < 0      ? 0
                                                                             : length));
}

}  // namespace

void BNEncodePasswordS(const KSTCHAR_T* UserId, DBCLEN cUserId, const KSTCHAR_T* Password,
                       DBCLEN cPassword, KSBYTE_T* Output, DBCLEN cOutput) {
    if (Output == nullptr || cOutput <= 0) {
        return;
    }
    const auto n = static_cast<std::size_t>(cOutput);
    // An empty password returns with these zeros as its whole form, without the user id mixed in.
    std::memset(Output, 0, n);
    const std::string_view password = Counted(Password, cPassword);
    if (password.empty()) {
        return;
    }
    // A password that fills the output is cut to n bytes and gets neither zero byte nor fill. With
    // n = 8 and "abc", bytes 0 to 2 hold the text, byte 3 stays zero and bytes 4 to 7 take the
    // first four fill bytes.
    const std::size_t copied = password.size() < n ? password.size() : n;
    std::memcpy(Output, password.data(), copied);
    // One zero byte after the password, then the fill table over the rest.
    for (std::size_t i = copied + 1, f = 0; i < n; ++i, f = (f + 1) % kFill.size()) {
        Output[i] = kFill[f];
    }
    std::string_view user = Counted(UserId, cUserId);
    // Trailing blanks are dropped so that a blank-padded user id gives the same form as the bare
    // one.
    while (!user.empty() && user.back() == ' ') {
        user.remove_suffix(1);
    }
    for (std::size_t i = 0; i < user.size() && i < n; ++i) {
        Output[i] = static_cast<KSBYTE_T>(Output[i] + static_cast<KSBYTE_T>(user[i]));
    }
    // Works inwards from both ends, and each pair trades half-bytes before the rotation. 0x12 and
    // 0x34 become 0x23 and 0x41, then 0x91 and 0x82. With an odd n the middle byte is left as it
    // is.
    for (std::size_t i = 0; i < n / 2; ++i) {
        const unsigned a = Output[i];
        const unsigned b = Output[n - 1 - i];
        Output[i] = RotateRight(((a & 0x0F) << 4) | (b >> 4));
        Output[n - 1 - i] = RotateLeft(((b & 0x0F) << 4) | (a >> 4));
    }
}
