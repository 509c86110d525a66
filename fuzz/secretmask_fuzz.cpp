// Arbitrary connection and attribute strings through the password masking
// of the logs and the removal of password pairs from what is stored or
// shown: both end, masking twice changes nothing more, and what the removal
// leaves holds nothing left to mask.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/guarded_buffer.h"
#include "lib/base/text/secretmask.h"

using ks::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string masked = ks::text::MaskSecrets(text);
    Require(ks::text::MaskSecrets(masked) == masked);
    const std::string stripped = ks::text::WithoutSecrets(text);
    Require(ks::text::MaskSecrets(stripped) == stripped);
    return 0;
}
