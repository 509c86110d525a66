// The decimal text of an unsigned number of up to 16 bytes, in either byte order.
#include <array>
#include <cstring>

#include "lib/base/text/text.h"

namespace {

constexpr int kMaxBytes = 16;
// 2^128 - 1 has 39 decimal digits.
constexpr int kMaxDigits = 39;

// The number as bytes, most significant first, divided by 10 until it is 0.
// Returns the count of digits written to the end of `digits`.
int DecimalDigits(std::array<unsigned char, kMaxBytes> number, int length,
                  char (&digits)[kMaxDigits]) {
    int count = 0;
    bool nonzero = true;
    while (nonzero && count < kMaxDigits) {
        unsigned remainder = 0;
        nonzero = false;
        for (int i = 0; i < length; ++i) {
            unsigned current = remainder << 8 | number[i];
            number[i] = static_cast<unsigned char>(current / 10);
            remainder = current % 10;
            nonzero = nonzero || number[i] != 0;
        }
        digits[kMaxDigits - 1 - count++] = static_cast<char>('0' + remainder);
    }
    return count;
}

}  // namespace

int ks_xtostr_s(const unsigned char* Bytes, int Length, int LittleEndian, char* String,
                int cStringMax, int MinPrecision) {
    if (Bytes == nullptr || String == nullptr || Length < 0 || Length > kMaxBytes ||
        cStringMax <= 0 || cStringMax < MinPrecision) {
        return 0;
    }
    std::array<unsigned char, kMaxBytes> number{};
    for (int i = 0; i < Length; ++i) {
        number[i] = Bytes[LittleEndian != 0 ? Length - 1 - i : i];
    }
    char digits[kMaxDigits];
    int count = DecimalDigits(number, Length, digits);
    int padding = MinPrecision > count ? MinPrecision - count : 0;
    // A number cut to its leading digits would be a different number.
    if (padding + count > cStringMax - 1) {
        return 0;
    }
    std::memset(String, '0', static_cast<std::size_t>(padding));
    std::memcpy(String + padding, digits + kMaxDigits - count, static_cast<std::size_t>(count));
    String[padding + count] = '\0';
    return 1;
}
