// Informix DECIMAL fields read and written.
#include "lib/cobol/fieldcodec_informix.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ks::cobol {

namespace {

constexpr int kExcess = 64;

// The base-100 digits of the integer's magnitude, most significant first,
// without leading zeros.
std::vector<int> Pairs(const Decimal& integer, bool extra_zero) {
    std::vector<int> digits;
    for (int i = 0; i < integer.count; ++i) {
        digits.push_back(integer.digits[static_cast<std::size_t>(i)] - '0');
    }
    if (extra_zero) {
        digits.push_back(0);
    }
    if (digits.size() % 2 != 0) {
        digits.insert(digits.begin(), 0);
    }
    std::vector<int> pairs;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        pairs.push_back(digits[i] * 10 + digits[i + 1]);
    }
    while (!pairs.empty() && pairs.front() == 0) {
        pairs.erase(pairs.begin());
    }
    return pairs;
}

}  // namespace

bool ReadInformixDecimal(std::span<const KSBYTE_T> bytes, double& out) {
    if (bytes.empty()) {
        return false;
    }
    bool positive = (bytes[0] & 0x80) != 0;
    int exponent = positive ? (bytes[0] & 0x7F) - kExcess : 63 - (bytes[0] & 0x7F);
    double total = 0;
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        int digit = positive ? bytes[i] : 99 - bytes[i];
        if (digit < 0 || digit > 99) {
            return false;
        }
        total = total * 100 + digit;
    }
    if (!positive) {
        total += 1;
    }
    auto places = static_cast<int>(bytes.size()) - 1;
    out = (positive ? total : -total) * std::pow(100.0, exponent - places);
    return true;
}

ConvertStatus WriteInformixDecimal(const Decimal& integer, int scale, std::span<KSBYTE_T> bytes) {
    if (bytes.empty() || integer.exponent != 0 || scale < 0) {
        return ConvertStatus::kOutOfRange;
    }
    // An odd scale takes one more digit, so that pairs align on the point.
    bool odd = scale % 2 != 0;
    int offset = -(scale + (odd ? 1 : 0)) / 2;
    std::vector<int> pairs = Pairs(integer, odd && !integer.is_zero());
    int exponent = offset + static_cast<int>(pairs.size());
    // Trailing zero pairs need no room: the exponent counts from the top.
    while (!pairs.empty() && pairs.back() == 0) {
        pairs.pop_back();
    }
    if (pairs.size() > bytes.size() - 1) {
        return ConvertStatus::kOutOfRange;
    }
    bool negative = integer.negative && !pairs.empty();
    if (negative) {
        // The magnitude less one; the cleared bytes behind read as 99.
        for (std::size_t i = pairs.size(); i-- > 0;) {
            if (pairs[i] > 0) {
                --pairs[i];
                break;
            }
            pairs[i] = 99;
        }
    }
    int biased = negative ? 63 - exponent : exponent + kExcess;
    if (biased < 0 || biased > 0x7F) {
        return ConvertStatus::kOutOfRange;
    }
    std::fill(bytes.begin(), bytes.end(), KSBYTE_T{0});
    bytes[0] = static_cast<KSBYTE_T>(biased | (negative ? 0 : 0x80));
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        bytes[i + 1] = static_cast<KSBYTE_T>(negative ? 99 - pairs[i] : pairs[i]);
    }
    return ConvertStatus::kOk;
}

}  // namespace ks::cobol
