// The word-at-a-time reads of short DISPLAY and packed fields give what the
// byte-at-a-time reads give on arbitrary bytes: the same refusal or the
// same number. The first byte picks how many nibbles a packed read takes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "lib/cobol/fieldcodec_integer.h"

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
    return 0;
}
