// PICTURE character-strings analysed: class, positions, scale and sign.
#include "generator/schema/copybook/picture.h"

#include <algorithm>

#include "generator/schema/copybook/cbl_reader.h"

namespace ks::cobol {
namespace {

// Repetition counts beyond this cannot describe a record and would only
// overflow the size arithmetic.
constexpr int64_t kMaxRepeat = int64_t{1} << 31;

int64_t RepeatCount(const std::string& inner, const ConstantLookup& constant) {
    if (!inner.empty() && std::all_of(inner.begin(), inner.end(), IsDigit)) {
        int64_t n = 0;
        for (char c : inner) {
            n = std::min(kMaxRepeat, n * 10 + (c - '0'));
        }
        return n;
    }
    const std::optional<int64_t> value = constant ? constant(UpperCase(inner)) : std::nullopt;
    return value ? std::clamp<int64_t>(*value, 0, kMaxRepeat) : 0;
}

struct Analysis {
    PictureInfo info;
    bool after_point = false;  // digits now count as scale
    bool digit_seen = false;

    void MarkNumeric() {
        if (!info.alphanumeric) {
            info.numeric = true;
        }
    }
    void MarkAlphanumeric() {
        info.alphanumeric = true;
        info.numeric = false;
    }

    // Adds `count` occurrences of one symbol.
    void add(char symbol, int64_t count) {
        switch (symbol) {
            case '9':
                MarkNumeric();
                info.positions += count;
                if (after_point) {
                    info.scale += count;
                }
                digit_seen = digit_seen || count > 0;
                break;
            case 'S':
                MarkNumeric();
                info.is_signed = true;
                break;
            case 'V':
                MarkNumeric();
                after_point = true;
                break;
            case 'P':
                // Decimal scaling positions hold no storage. Before the digits
                // they stand after an assumed decimal point (PPP99 is
                // .000dd); after them they multiply by ten (99PPP).
                MarkNumeric();
                if (!digit_seen || after_point) {
                    after_point = true;
                    info.scale += count;
                } else {
                    info.scale -= count;
                }
                break;
            case 'N':
            case 'G':
                MarkAlphanumeric();
                info.positions += count;
                info.national += count;
                break;
            default:
                MarkAlphanumeric();
                info.positions += count;
                break;
        }
        if (symbol != 'X') {
            info.only_x = false;
        }
    }
};

}  // namespace

PictureInfo AnalysePicture(const std::string& picture, const ConstantLookup& constant) {
    Analysis a;
    a.info.only_x = !picture.empty();
    char previous = 0;
    for (size_t i = 0; i < picture.size(); ++i) {
        const char c = static_cast<char>(ToUpper(static_cast<unsigned char>(picture[i])));
        if (c == '(' && previous != 0) {
            const size_t close = picture.find(')', i + 1);
            if (close == std::string::npos) {
                a.info.fault = "a parenthesis is not closed";
                a.add(c, 1);
                break;
            }
            // "(n)" counts n of the preceding symbol in place of one.
            const std::string inner = picture.substr(i + 1, close - i - 1);
            const int64_t n = RepeatCount(inner, constant);
            if (n == 0 && a.info.fault.empty()) {
                a.info.fault = "the repeat count (" + inner + ") is no positive number";
            }
            if (n == 0) {
                a.add(previous, -1);
            } else {
                a.add(previous, n - 1);
            }
            i = close;
            continue;
        }
        a.add(c, 1);
        previous = c;
    }
    a.info.positions = std::max<int64_t>(0, a.info.positions);
    a.info.national = std::max<int64_t>(0, a.info.national);
    return a.info;
}

}  // namespace ks::cobol
