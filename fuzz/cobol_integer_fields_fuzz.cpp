// The word-at-a-time reads of short DISPLAY and packed fields give what the
// byte-at-a-time reads give on arbitrary bytes: the same refusal or the
// same number; and one load of a binary field gives what the byte loop
// gives. The first byte picks how many nibbles a packed read takes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "lib/cobol/fieldcodec_integer.h"

namespace {

template <std::size_t kBytes, bool kBigEndian, bool kSigned>
struct Fixed {
    static constexpr std::size_t kLength = kBytes;
    std::int64_t Read(const KSBYTE_T* bytes) const {
        return ks::cobol::FixedBinaryValue<kBytes, kBigEndian, kSigned>(bytes);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ks::cobol;
    if (size < 1) {
        return 0;
    }
    std::span<const KSBYTE_T> field(data + 1, size - 1);
    std::int64_t fast = 0;
    std::int64_t slow = 0;
    bool read = DigitsValue(field, fast);
    if (read != DigitsValueBytewise(field, slow) || (read && fast != slow)) {
        std::abort();
    }
    std::size_t nibbles = data[0] % 20;
    read = NibblesValue(field, nibbles, fast);
    if (read != NibblesValueBytewise(field, nibbles, slow) || (read && fast != slow)) {
        std::abort();
    }
    // Binary fields of 2, 4 and 8 bytes by one load.
    auto binary_agrees = [&](auto fixed, bool big_endian, bool is_signed) {
        if (BinaryValue(field.first(decltype(fixed)::kLength), big_endian, is_signed, slow) &&
            fixed.Read(field.data()) != slow) {
            std::abort();
        }
    };
    if (field.size() >= 8) {
        binary_agrees(Fixed<8, true, true>{}, true, true);
        binary_agrees(Fixed<8, false, true>{}, false, true);
    }
    if (field.size() >= 4) {
        binary_agrees(Fixed<4, true, true>{}, true, true);
        binary_agrees(Fixed<4, false, false>{}, false, false);
    }
    if (field.size() >= 2) {
        binary_agrees(Fixed<2, true, false>{}, true, false);
        binary_agrees(Fixed<2, false, true>{}, false, true);
    }
    return 0;
}
