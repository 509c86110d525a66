// COMP-X items of 1, 2, 4 and 8 bytes as GnuCOBOL stores them (most
// significant byte first), read back with the field type, offset and size
// the import gives each item: the largest value and the value 1 (or the
// most negative) of every item come back whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <span>
#include <string>

#include "generator/schema/import/derivation.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/cobol/fieldcodec.h"
#include "tests/import/import_support.h"
#include "tests/support/scratch_files.h"

namespace {

using ks::test::import::FixturePath;

struct Edge {
    const char* name;
    const char* largest;
    const char* smallest;
};

constexpr Edge kEdges[] = {
    {"CX-1", "255", "1"},
    {"CX-2", "65535", "1"},
    {"CX-4", "4294967295", "1"},
    {"CX-8", "18446744073709551615", "1"},
    {"CX-D2", "99", "1"},
    {"CX-S4", "9999", "-9999"},
    {"CX-S9", "999999999", "-999999999"},
    {"CX-S18", "999999999999999999", "-999999999999999999"},
};

// The value of `item` in `record`, read as its imported field type says.
std::string ValueOf(const CBLNODE& item, std::string_view record) {
    if (static_cast<size_t>(item.offset + item.size_one) > record.size()) {
        return "beyond the record";
    }
    const auto* bytes = reinterpret_cast<const KSBYTE_T*>(record.data()) + item.offset;
    ks::cobol::Decimal value;
    if (ks::cobol::ReadNumericField(ks::schema::NativeTypeOf(item),
                                    std::span(bytes, static_cast<size_t>(item.size_one)),
                                    value) != ks::cobol::ConvertStatus::kOk) {
        return "unreadable";
    }
    char text[ks::cobol::kDecimalTextCapacity];
    return std::string(text, static_cast<size_t>(ks::cobol::FormatScaled(value, 0, text)));
}

TEST(CompX, ValuesGnuCobolWroteReadBackWithTheImportedFieldTypes) {
    const ks::os::ScopedTempDirectory dir("kscompx");
    const std::string program = dir.File("compx");
    const std::string compile = "cd '" + dir.path() + "' && cobc -x -std=mf -I '" +
                                FixturePath("") + "' -o compx '" + FixturePath("COMPX.cbl") +
                                "' > cobc.log 2>&1 && ./compx >> cobc.log 2>&1";
    ASSERT_EQ(std::system(compile.c_str()), 0) << ks::test::ReadFileBytes(dir.File("cobc.log"));
    const std::string written = ks::test::ReadFileBytes(dir.File("edges.dat"));
    ASSERT_EQ(written.size(), 60u);

    const ks::test::import::ParsedSource parsed(
        ks::test::ReadFileBytes(FixturePath("compx.cpy")), CBL_FORMAT_FIXED80);
    size_t checked = 0;
    for (const Edge& edge : kEdges) {
        SCOPED_TRACE(edge.name);
        const CBLNODE* item = parsed.Item(edge.name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(ValueOf(*item, std::string_view(written).substr(0, 30)), edge.largest);
        EXPECT_EQ(ValueOf(*item, std::string_view(written).substr(30)), edge.smallest);
        ++checked;
    }
    EXPECT_EQ(checked, std::size(kEdges));
}

}  // namespace
