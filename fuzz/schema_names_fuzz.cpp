// libFuzzer entry: arbitrary bytes as the data items of a COBOL record and
// as names, through what the import derives from them (field and SQL types,
// table names) and how the writers put names into scripts and file names.
// A quoted name must read back as the name; a name taken as a file name
// must stay in its directory.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "generator/schema/copybook/cbl_parser.h"
#include "generator/schema/defgen/generation.h"
#include "generator/schema/defgen/script_text.h"
#include "generator/schema/import/derivation.h"
#include "lib/base/containers/stream.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

// The name inside `quoted`, each doubled quote read as one; empty when
// the quotes do not enclose it as written.
std::string Unquoted(std::string_view quoted, std::string_view quote) {
    if (quoted.size() < 2 * quote.size() || !quoted.starts_with(quote) ||
        !quoted.ends_with(quote)) {
        std::abort();
    }
    std::string_view inner = quoted.substr(quote.size(), quoted.size() - 2 * quote.size());
    std::string name;
    while (!inner.empty()) {
        if (inner.starts_with(quote)) {
            if (inner.substr(quote.size()).starts_with(quote)) {
                name += quote;
                inner.remove_prefix(2 * quote.size());
                continue;
            }
            std::abort();  // a lone quote would end the name early
        }
        name += inner.front();
        inner.remove_prefix(1);
    }
    return name;
}

void CheckNames(std::string_view text) {
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    for (std::string_view quote : {std::string_view("\""), std::string_view("`"),
                                   std::string_view("[]"), std::string_view()}) {
        if (auto quoted = ks::defgen::QuotedName(queue, quote, text, "name"); quoted) {
            if (!quote.empty() && Unquoted(*quoted, quote) != text) {
                std::abort();
            }
            if (quote.empty() && *quoted != text) {
                std::abort();
            }
        }
        DBCFreeMsgsS(queue);
    }
    DBCDestroyMsgQueueS(queue);
    if (ks::defgen::IsSafeFileName(text) &&
        (text.find_first_of("/\\") != std::string_view::npos ||
         text.find("..") != std::string_view::npos)) {
        std::abort();
    }
    ks::schema::TableNameOf(text, text);
}

void CheckItems(std::string text) {
    KSHANDLE stream = ks_ststring_s(nullptr, text.data(), text.size());
    CBLPARSER* parser = CblCreateParser(stream);
    CblSetParserOption(parser, CBL_OPTION_FORMAT, CBL_FORMAT_FREE);
    CblParse(parser);
    const ks::schema::TypeOverrides overrides;
    for (CBLNODE* node = CblGetNode(parser, CBL_GET_FIRST, CBL_NODE_DATA_ITEM, nullptr);
         node != nullptr; node = CblGetNode(parser, CBL_GET_NEXT, CBL_NODE_DATA_ITEM, nullptr)) {
        ks::schema::NativeTypeOf(*node);
        ks::schema::DefaultSqlTypeOf(*node, overrides);
        ks::schema::PrecisionOf(*node);
    }
    CblDestroyParser(parser);
    ks_stclose_s(stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckNames(text);
    CheckItems("01 R. " + std::string(text));
    return 0;
}
