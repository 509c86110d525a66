// Feeds arbitrary text to the code-table file parser. Without a "/" line the
// way back must undo the way there for every byte it maps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lib/dbc/config/codetable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TRANSTAB table{};
    ks::dbc::ReadTranslationPairs(text, table);
    // A "/" line may hide behind other text; only a text without any "/"
    // certainly has none.
    if (text.find('/') == std::string_view::npos) {
        for (int b = 0; b < 256; ++b) {
            if (table.from[b] != 0 && table.to[table.from[b]] != b) {
                std::abort();
            }
        }
    }
    return 0;
}
