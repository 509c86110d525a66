// The corpus of small fixtures (fixtures/corpus): every data item's level,
// name, size and occurrences compared with the symbol listing of cobc
// -std=mf, and every named item's offset with where the compiled program
// finds it at run time, slack bytes included.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>

#include "tests/cobol/cobc_oracle.h"
#include "tests/cobol/support.h"

namespace ks::cobol::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> corpus_fixtures() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fixture_path("corpus"))) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The fixture's entries in the WORKING-STORAGE SECTION of a program; a
// fixture that needs an ENVIRONMENT DIVISION brings its own divisions.
std::string wrap(const std::string& entries) {
    const bool own_divisions = entries.find("WORKING-STORAGE SECTION") != std::string::npos;
    return "       IDENTIFICATION DIVISION.\n"
           "       PROGRAM-ID. CORPUS.\n" +
           std::string(own_divisions ? ""
                                     : "       DATA DIVISION.\n"
                                       "       WORKING-STORAGE SECTION.\n") +
           entries;
}

bool is_named(const CBLNODE* item) {
    return !item->name.empty() && item->name != "FILLER";
}

// The item's name qualified by its named enclosing items, with subscript 1
// for every table that holds it; none for an item without a name.
std::optional<ProbedItem> probe_reference(const CBLNODE* item) {
    if (!is_named(item)) {
        return std::nullopt;
    }
    std::string reference = item->name;
    size_t subscripts = item->occurs > 1 ? 1 : 0;
    const CBLNODE* record = item;
    for (const CBLNODE* n = item->parent; n != nullptr && n->kind == CBL_NODE_DATA_ITEM;
         n = n->parent) {
        subscripts += n->occurs > 1 ? 1 : 0;
        if (is_named(n)) {
            reference += " OF " + n->name;
        }
        record = n;
    }
    if (!is_named(record)) {
        return std::nullopt;
    }
    if (subscripts > 0) {
        reference += " (1";
        for (size_t i = 1; i < subscripts; ++i) {
            reference += ", 1";
        }
        reference += ")";
    }
    return ProbedItem{reference, record->name};
}

const CBLNODE* record_of(const CBLNODE* item) {
    while (item->parent != nullptr && item->parent->kind == CBL_NODE_DATA_ITEM) {
        item = item->parent;
    }
    return item;
}

// Records with SYNCHRONIZED items: their slack bytes are not in the listing.
std::set<const CBLNODE*> synchronized_records(const std::vector<const CBLNODE*>& items) {
    std::set<const CBLNODE*> records;
    for (const CBLNODE* item : items) {
        if (item->synchronized) {
            records.insert(record_of(item));
        }
    }
    return records;
}

class Corpus : public testing::TestWithParam<std::string> {};

TEST_P(Corpus, AgreesWithTheCompiler) {
    if (!have_cobc()) {
        GTEST_SKIP() << "cobc (gnucobol3) is not installed";
    }
    TempDir dir;
    for (const auto& entry : fs::directory_iterator(fixture_path("copy"))) {
        dir.write(entry.path().filename().string(), read_file(entry.path().string()));
    }
    const std::string program = wrap(read_file(fixture_path("corpus/" + GetParam())));
    const std::string path = dir.write("corpus.cbl", program);
    std::string log;
    const auto listing = cobc_layout(dir.path(), "corpus.cbl", false, dir.path().string(), &log);
    ASSERT_TRUE(listing) << log;

    ParseOptions options;
    options.format = CBL_FORMAT_FIXED80;
    options.copybook_extensions = "cpy";
    const Parsed parsed = parse_file(path, options);
    EXPECT_TRUE(parsed.messages().empty()) << testing::PrintToString(parsed.messages());
    const std::vector<const CBLNODE*> items = parsed.nodes(CBL_NODE_DATA_ITEM);
    ASSERT_EQ(items.size(), listing->size()) << describe_items(parsed.parser.get());
    const std::set<const CBLNODE*> with_slack = synchronized_records(items);
    std::vector<ProbedItem> probes;
    std::vector<const CBLNODE*> probed;
    for (size_t i = 0; i < items.size(); ++i) {
        const CBLNODE* item = items[i];
        const OracleItem& expected = (*listing)[i];
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(item->level, expected.level);
        EXPECT_EQ(is_named(item) ? item->name : "FILLER", expected.name);
        EXPECT_EQ(item->size_one, expected.size_one);
        EXPECT_EQ(item->occurs, expected.occurs);
        if (std::optional<ProbedItem> probe = probe_reference(item)) {
            probes.push_back(*probe);
            probed.push_back(item);
        } else if (with_slack.count(record_of(item)) == 0) {
            EXPECT_EQ(item->offset, expected.offset);  // FILLER: offset from the listing
        }
    }
    const auto offsets = run_offset_probe(dir.path(), program, probes, &log);
    ASSERT_TRUE(offsets) << log;
    ASSERT_EQ(offsets->size(), probed.size());
    for (size_t i = 0; i < probed.size(); ++i) {
        EXPECT_EQ(probed[i]->offset, (*offsets)[i]) << probes[i].reference;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Corpus, testing::ValuesIn(corpus_fixtures()),
                         [](const testing::TestParamInfo<std::string>& param_info) {
                             return fs::path(param_info.param).stem().string();
                         });

// The text with its SYNC, SYNCHRONIZED and SYNC LEFT clauses taken out.
std::string without_synchronized(const std::string& text) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        bool removed = false;
        for (const char* clause : {" SYNC LEFT", " SYNCHRONIZED", " SYNC"}) {
            const std::string_view c(clause);
            const size_t after = at + c.size();
            if (text.compare(at, c.size(), c) == 0 && after < text.size() &&
                (text[after] == ' ' || text[after] == '.')) {
                at = after;
                removed = true;
                break;
            }
        }
        if (!removed) {
            out.push_back(text[at++]);
        }
    }
    return out;
}

// Without alignment, SYNCHRONIZED items lie as if the clause were not there.
TEST(Corpus, SynchronizedItemsWithoutAlignmentTakeNoSlackBytes) {
    const std::string text = wrap(read_file(fixture_path("corpus/sync.cpy")));
    const std::string plain = without_synchronized(text);
    ParseOptions options;
    options.format = CBL_FORMAT_FIXED80;
    const std::string without_clause = describe_items(parse_text(plain, options).parser.get());
    EXPECT_NE(describe_items(parse_text(text, options).parser.get()), without_clause);
    options.align_synchronized = false;
    EXPECT_EQ(describe_items(parse_text(text, options).parser.get()), without_clause);
}

}  // namespace
}  // namespace ks::cobol::test
