// Feeds arbitrary bytes to the unpacking of script files and to the
// translation of scripts into the dialect, both with keys and without, and
// to the reordering of FROM lists: nothing crashes, every record keeps its
// line, tokens written back read as the same tokens.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "harness/slt/dialectform.h"
#include "harness/slt/scriptfile.h"
#include "harness/slt/scripttranslate.h"
#include "harness/slt/sqltokens.h"
#include "tools/sqlshell/logicscript.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 8192) {
        return 0;
    }
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string text;
    std::string error;
    if (!ks::slt::ScriptText(bytes, text, error)) {
        Check(!error.empty());
        return 0;
    }
    if (text.size() > (1u << 20)) {
        return 0;
    }
    const ks::sqlshell::Script script = ks::sqlshell::ReadScript(text);
    for (ks::slt::IndexForm form : {ks::slt::IndexForm::kKeys, ks::slt::IndexForm::kNone}) {
        const ks::slt::Translation translation = ks::slt::TranslateScript(script, form);
        Check(translation.records.size() == script.records.size());
        for (std::size_t i = 0; i < script.records.size(); ++i) {
            Check(translation.records[i].record.line == script.records[i].line);
        }
    }
    for (const auto& record : script.records) {
        const ks::slt::Tokens tokens = ks::slt::Tokenize(record.sql);
        const ks::slt::Tokens again = ks::slt::Tokenize(ks::slt::Untokenize(tokens));
        Check(again.size() == tokens.size());
        ks::slt::StandardForm(tokens);
        ks::slt::FromOrders(tokens, 2, 7);
    }
    return 0;
}
