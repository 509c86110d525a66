/*
 * Runs the COBOL parser on arbitrary bytes and tests rules that its result must keep for any
 * input. The first byte sets the options and the rest is the source text. The copybooks written
 * beforehand give COPY statements in that text something to find. An empty string means that no
 * rule was broken; otherwise the returned text names the fault.
 */
#include "tests/cobol/arbitrary_source.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <unordered_set>

#include "generator/schema/copybook/parser_state.h"
#include "tests/cobol/test_source.h"

namespace ks::cobol::test {

void write_fuzz_copybooks(const std::string& dir) {
    // Difficult material on purpose: a book that copies itself, two that copy each other, one that
    // nests another twice, and one that breaks off inside a picture.
    const std::pair<const char*, const char*> books[] = {
        {"SELF.cpy", "05 SELF-A PIC X.\nCOPY SELF.\n"},
        {"PING.cpy", "05 PING-A PIC X(2).\nCOPY PONG REPLACING ==PING== BY ==PANG==.\n"},
        {"PONG.cpy", "05 PONG-A PIC 9(4) COMP.\nCOPY PING.\n"},
        {"ADDR.cpy", "01 :P:-ADDR. 05 :P:-ZIP PIC 9(5) COMP-3. 05 :P:-CITY PIC X(20).\n"},
        {"TWICE.cpy", "COPY ADDR REPLACING ==:P:== BY ==A==. COPY ADDR.\n"},
        {"partial.cpy", "PIC X(3\n"},
    };
    std::filesystem::create_directories(dir);
    for (const auto& [name, text] : books) {
        std::ofstream(std::filesystem::path(dir) / name, std::ios::binary) << text;
    }
}

namespace {

std::string check(const CBLPARSER* p) {
    // Grows during the first loop, so there it holds no node beyond the current one. The key check
    // needs the complete set and therefore runs afterwards.
    std::unordered_set<const CBLNODE*> known;
    for (size_t i = 0; i < p->nodes.size(); ++i) {
        const CBLNODE* n = p->nodes[i].get();
        known.insert(n);
        if (n->id != static_cast<int32_t>(i + 1)) {
            return "node identifiers out of order";
        }
        if (n->kind < CBL_NODE_FILE_CONTROL || n->kind > CBL_NODE_CONSTANT) {
            return "node of unknown kind";
        }
        if (n->kind != CBL_NODE_DATA_ITEM) {
            continue;
        }
        if (n->offset < 0 || n->size_one < 0 || n->occurs < 0 || n->size < 0) {
            return "negative offset or size";
        }
        // Multiplied in 64 bits because 70000 times 70000 exceeds 32 bits; INT32_MAX is accepted
        // as the total for such cases.
        const int64_t all = int64_t{n->size_one} * n->occurs;
        if (n->size != all && n->size != INT32_MAX) {
            return "total size is not the size of one occurrence times the occurrences";
        }
        if (n->parent != nullptr && known.count(n->parent) == 0) {
            return "parent does not precede its member";
        }
        if (n->redefines != nullptr && known.count(n->redefines) == 0) {
            return "redefined item does not precede its redefinition";
        }
    }
    for (const auto& node : p->nodes) {
        for (const CBLKEY& key : node->keys) {
            for (const CBLKEYCOMPONENT& c : key.components) {
                // A component may stay unresolved. Membership is tested first, so a pointer to an
                // unknown node is never followed.
                if (c.item != nullptr &&
                    (known.count(c.item) == 0 || c.item->kind != CBL_NODE_DATA_ITEM)) {
                    return "key component resolved to no data item";
                }
            }
        }
    }
    for (const CblMessage& m : p->diagnostics.messages()) {
        if (m.file.empty() || m.line < 0 || m.text.empty()) {
            return "message without file, line or text";
        }
    }
    return {};
}

}  // namespace

std::string parse_arbitrary_source(std::string_view data, const std::string& copybook_dir) {
    // The first byte chooses the source format and whether SYNCHRONIZED
    // items are aligned.
    const int32_t options = data.empty() ? 0 : static_cast<unsigned char>(data[0]);
    const int32_t format = options % 3;
    if (!data.empty()) {
        data.remove_prefix(1);
    }
    const TestSource source = TestSource::text(data);
    CBLPARSER* parser = CblCreateParser(source.stream.get(), "arbitrary.cbl");
    if (parser == nullptr) {
        return "no parser";
    }
    CblSetParserOption(parser, CBL_OPTION_FORMAT, format);
    CblSetParserOption(parser, CBL_OPTION_ALIGN_SYNCHRONIZED, options / 3 % 2 == 0 ? 1 : 0);
    CblSetParserOption(parser, CBL_OPTION_COPYBOOK_PATHS, copybook_dir.c_str());
    CblSetParserOption(parser, CBL_OPTION_COPYBOOK_EXTENSIONS, "cpy");
    CblParse(parser);
    std::string fault = check(parser);
    // The body is empty: the walk itself is the test, and it has to reach the end.
    for (CBLNODE* n = CblGetNode(parser, CBL_GET_FIRST, 0, nullptr); n != nullptr;
         n = CblGetNode(parser, CBL_GET_NEXT, 0, nullptr)) {
    }
    if (!parser->source.copybooks.empty()) {
        fault = "copybooks left open at the end of the input";
    }
    CblDestroyParser(parser);
    return fault;
}

}  // namespace ks::cobol::test
