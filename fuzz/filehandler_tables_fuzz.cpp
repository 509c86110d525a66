// Feeds arbitrary bytes to what the file handler reads from outside when it
// opens tables: script files cut into statements, FCD key-definition
// blocks, and names quoted into SQL or taken as script names. The first
// byte picks the reader; the rest is the input. Any memory error, undefined
// behaviour or broken promise aborts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/filehandler/layout/keydefs.h"
#include "runtime/filehandler/sql/sqlquote.h"
#include "runtime/filehandler/tables/scriptsplit.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void Script(std::string_view text) {
    // Every statement is a piece of the script, in order.
    size_t from = 0;
    for (const std::string& statement : ks::fh::SplitScript(text)) {
        size_t at = text.find(statement, from);
        Require(at != std::string_view::npos);
        Require(statement.find_first_not_of(" \t\r\n\f\v") != std::string::npos);
        from = at + statement.size();
    }
}

void KeyBlock(std::string_view bytes) {
    // The caller's area holds at least what the block's length says.
    std::vector<KSBYTE_T> area(0x10000 + 16, 0);
    std::copy(bytes.begin(),
              bytes.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(bytes.size(), 0x10000)),
              area.begin());
    auto keys = ks::fh::ReadKeyDefinitions(area.data());
    if (keys) {
        std::uint32_t length = static_cast<std::uint32_t>(area[0] << 8 | area[1]);
        for (const ks::fh::FcdKey& key : *keys) {
            Require(key.components.size() * ks::fh::kComponentSize <= length);
        }
    }
}

void Name(std::string_view name) {
    for (char quote : {'"', '`', '\0'}) {
        auto quoted = ks::fh::QuoteIdentifier(name, quote);
        if (!quoted || quote == '\0') {
            continue;
        }
        // Inside the quotes, doubled quotes stand for the name's own.
        Require(quoted->size() >= 2 && quoted->front() == quote && quoted->back() == quote);
        std::string back;
        for (size_t i = 1; i + 1 < quoted->size(); ++i) {
            back += (*quoted)[i];
            if ((*quoted)[i] == quote) {
                Require((*quoted)[++i] == quote);
            }
        }
        Require(back == name);
    }
    if (ks::fh::IsPlainFileName(name)) {
        Require(name.find_first_of("/\\:") == std::string_view::npos);
        Require(name.find("..") == std::string_view::npos);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
        case 0:
            Script(input);
            break;
        case 1:
            KeyBlock(input);
            break;
        default:
            Name(input);
            break;
    }
    return 0;
}
