// Records of a GnuCOBOL program with a field of every usage, read through a
// table definition on the Micro Focus back end, must give the values the
// program shows; the same values written through the layer to a new file
// must show the same in the program, and must read back alike from a
// temporary file and a D-ISAM file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <string>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/values/value.h"
#include "lib/dbc/datatypes/value_decimal.h"
#include "tests/datasrc/field_cases.h"
#include "tests/datasrc/table_files.h"
#include "tests/support/scratch_files.h"

namespace {

using ks::test::ColumnSpec;
using ks::test::TableFile;
using ks::test::Texts;

constexpr int kFieldColumnCount = 17;

// The record of fields.cbl.
const std::vector<ColumnSpec> kFieldRecord = {
    {"KEY", 0, 4, 1, DBC_SQL_CHAR},
    {"TEXT", 4, 10, 1, DBC_SQL_CHAR},
    {"DISP_U", 14, 5, 14, DBC_SQL_DECIMAL, 5},
    {"DISP_T", 19, 5, 15, DBC_SQL_DECIMAL, 5},
    {"DISP_L", 24, 5, 16, DBC_SQL_DECIMAL, 5},
    {"DISP_TS", 29, 6, 17, DBC_SQL_DECIMAL, 5},
    {"DISP_LS", 35, 6, 18, DBC_SQL_DECIMAL, 5},
    {"BIN", 41, 4, 13, DBC_SQL_INTEGER, 9},
    {"BIN_U", 45, 2, 12, DBC_SQL_SMALLINT, 4},
    {"COMP5", 47, 4, 20, DBC_SQL_INTEGER, 9},
    {"PACK", 51, 5, 11, DBC_SQL_DECIMAL, 9, 2},
    {"PACK_U", 56, 3, 10, DBC_SQL_DECIMAL, 5},
    {"COMP6", 59, 3, 23, DBC_SQL_DECIMAL, 6},
    {"FLOAT", 62, 4, 21, DBC_SQL_REAL, 7},
    {"DOUBLE", 66, 8, 22, DBC_SQL_DOUBLE, 15},
    {"DATE", 74, 8, 14, DBC_SQL_TYPE_DATE, 8, 0, 1, 1},
    {"PDATE", 82, 4, 11, DBC_SQL_TYPE_DATE, 7, 0, 1, 2},
};
const std::string kFieldAttributes =
    "Organization=Indexed;RecordingMode=Fixed;MaxRecLen=86;Keys={{Offset=0;Length=4}}";

// A number as the program's edited picture -9(10).9(4) shows it: floating
// point values cut after four places, decimal ones exact.
std::string Edited(double number, bool floating) {
    double scaled = std::fabs(number) * 10000;
    const long long units =
        floating ? static_cast<long long>(std::floor(scaled)) : std::llround(scaled);
    char text[32];
    std::snprintf(text, sizeof text, "%c%010lld.%04lld", number < 0 && units != 0 ? '-' : ' ',
                  units / 10000, units % 10000);
    return text;
}

// A row as the program shows it, from the values of the layer.
std::string Shown(const std::vector<DBCVALUE>& row) {
    std::string line;
    for (int i = 0; i < kFieldColumnCount; ++i) {
        const DBCVALUE& v = row[static_cast<std::size_t>(i)];
        const ColumnSpec& spec = kFieldRecord[static_cast<std::size_t>(i)];
        line += i == 0 ? "" : "|";
        switch (v.type) {
            case DBC_VALUE_CHAR:
                line +=
                    std::string(v.data.string.data, static_cast<std::size_t>(v.data.string.length));
                line.resize(
                    line.size() + static_cast<std::size_t>(spec.length - v.data.string.length),
                    ' ');
                break;
            case DBC_VALUE_INTEGER:
                line += Edited(v.data.i, false);
                break;
            case DBC_VALUE_DOUBLE:
                line += Edited(v.data.f, spec.nativetype == 21 || spec.nativetype == 22);
                break;
            case DBC_VALUE_DATE: {
                const DBCDATE& d = v.data.d;
                double number = spec.subtype == 1
                                    ? d.year * 10000.0 + d.month * 100 + d.day
                                    : (d.year - 1900) * 10000.0 + d.month * 100 + d.day;
                line += Edited(number, false);
                break;
            }
            default:
                line += ks::test::ShowValue(v);
                break;
        }
    }
    return line;
}

class CobolFields : public ::testing::Test {
  protected:
    // The program this fixture compiles.
    virtual const char* Source() const { return KS_FIELDS_SOURCE; }
    // The columns of its record.
    virtual std::size_t ColumnCount() const { return kFieldColumnCount; }

    void SetUp() override {
        if (std::system("cobc --version > /dev/null 2>&1") != 0) {
            GTEST_SKIP() << "GnuCOBOL (cobc) is not installed";
        }
        program_ = dir_.File("fields");
        std::string compile = "cobc -x -free -o '" + program_ + "' '" + Source() + "' > '" +
                              dir_.File("cobc.out") + "' 2>&1";
        ASSERT_EQ(std::system(compile.c_str()), 0)
            << ks::test::ReadFileBytes(dir_.File("cobc.out"));
    }

    Texts Run(const char* mode, const std::string& file) {
        std::string out = dir_.File(std::string("run") + mode + ".out");
        std::string run = "'" + program_ + "' " + mode + " '" + file + "' > '" + out + "' 2>&1";
        EXPECT_EQ(std::system(run.c_str()), 0) << ks::test::ReadFileBytes(out);
        return ks::test::ReadFileLines(out);
    }

    // Every row of the table in key order, its texts kept in `texts_`.
    std::vector<std::vector<DBCVALUE>> ReadRows(TableFile& table) {
        std::vector<std::vector<DBCVALUE>> rows;
        EXPECT_NE(table.Open("Mode=Select"), nullptr) << ks::test::Messages(queue)[0];
        std::vector<DBCVALUE> row(ColumnCount());
        for (DBCRETURN rc = DSFetchS(queue, table.handle(), 0, 1, 0, 0, row.data());
             rc == DBC_SUCCESS || rc == DBC_SUCCESS_WITH_INFO;
             rc = DSFetchS(queue, table.handle(), 1, 0, 0, 0, row.data())) {
            for (DBCVALUE& value : row) {
                if (value.type == DBC_VALUE_CHAR) {
                    texts_.emplace_back(value.data.string.data,
                                        static_cast<std::size_t>(value.data.string.length));
                    value.data.string.data = texts_.back().data();
                }
            }
            rows.push_back(row);
        }
        messages_ = ks::test::Messages(queue);
        DBCResetMsgCodeS(queue, DBC_NO_DATA);
        table.Close();
        return rows;
    }

    void WriteRows(TableFile& table, const std::vector<std::vector<DBCVALUE>>& rows) {
        ASSERT_NE(table.Open("Mode=Insert"), nullptr) << ks::test::Messages(queue)[0];
        for (const std::vector<DBCVALUE>& row : rows) {
            DSSetRowS(queue, table.handle(), 4, ' ');
            DSPutDataS(queue, table.handle(), 1, row.data(), static_cast<int>(ColumnCount()));
            ASSERT_EQ(DSInsertS(queue, table.handle()), 0) << ks::test::Messages(queue)[0];
        }
        table.Close();
    }

    ks::test::ScopedQueue queue;
    ks::os::ScopedTempDirectory dir_;
    std::string program_;
    std::list<std::string> texts_;
    Texts messages_;  // what the last ReadRows left in the queue
};

TEST_F(CobolFields, TheLayerReadsAndWritesWhatTheProgramShows) {
    TableFile cobol_file(queue, ks::test::kFileKinds[2], kFieldRecord, kFieldAttributes);
    std::string name = cobol_file.def()->filename;
    Texts shown = Run("W", name);
    ASSERT_EQ(shown.size(), 5u);

    std::vector<std::vector<DBCVALUE>> rows = ReadRows(cobol_file);
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Shown(rows[i]), shown[i]);
    }
    // What no COBOL statement writes: an invalid sign nibble and a letter
    // read as NULL, each with a warning naming the record and the field;
    // negative zeros read as zero.
    EXPECT_EQ(messages_,
              (Texts{"22018 1 Invalid numeric content in the field of table T, record 5, column "
                     "DISP_U",
                     "22018 1 Invalid numeric content in the field of table T, record 5, column "
                     "PACK"}));
    const std::vector<DBCVALUE>& odd = rows[4];
    EXPECT_EQ(ks::test::ShowValue(odd[2]), "NULL");
    EXPECT_EQ(ks::test::ShowValue(odd[3]), "L:0");
    EXPECT_EQ(ks::test::ShowValue(odd[10]), "NULL");
    EXPECT_EQ(ks::test::ShowValue(odd[11]), "L:0");

    // Written back through the layer, on every file type.
    rows.pop_back();
    for (const ks::test::FileKind& kind : ks::test::kFileKinds) {
        TableFile copy(queue, kind, kFieldRecord, kFieldAttributes);
        WriteRows(copy, rows);
        std::vector<std::vector<DBCVALUE>> back = ReadRows(copy);
        ASSERT_EQ(back.size(), 4u) << kind.label;
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(Shown(back[i]), shown[i]) << kind.label;
        }
        if (kind.type == 1) {
            Texts program_view = Run("R", copy.def()->filename);
            shown.pop_back();
            EXPECT_EQ(program_view, shown);
        }
    }
}

// The record of exact.cbl: numbers of 17 and 18 digits in every usage.
const std::vector<ColumnSpec> kExactRecord = {
    {"KEY", 0, 4, 1, DBC_SQL_CHAR},
    {"U18", 4, 18, 14, DBC_SQL_DECIMAL, 18},
    {"S18", 22, 18, 15, DBC_SQL_DECIMAL, 18},
    {"S16V2", 40, 18, 15, DBC_SQL_DECIMAL, 18, 2},
    {"V18", 58, 18, 14, DBC_SQL_DECIMAL, 18, 18},
    {"P17", 76, 9, 11, DBC_SQL_DECIMAL, 17},
    {"P18", 85, 10, 11, DBC_SQL_DECIMAL, 18},
    {"B18", 95, 8, 13, DBC_SQL_DECIMAL, 18},
    {"N18", 103, 8, 20, DBC_SQL_DECIMAL, 18},
};
const std::string kExactAttributes =
    "Organization=Indexed;RecordingMode=Fixed;MaxRecLen=111;Keys={{Offset=0;Length=4}}";

class CobolExact : public CobolFields {
  protected:
    const char* Source() const override { return KS_EXACT_SOURCE; }
    std::size_t ColumnCount() const override { return kExactRecord.size(); }
};

// A row as the values the layer reads.
std::string ShownExact(const std::vector<DBCVALUE>& row) {
    std::string line;
    for (const DBCVALUE& value : row) {
        line += (line.empty() ? "" : "|") + ks::test::ShowValue(value);
    }
    return line;
}

// What a GnuCOBOL program wrote at the edges of 17 and 18 digits reads back
// exactly; values changed through the layer by one unit each are written
// exactly, so that the program shows them digit for digit; a value one
// beyond a picture is refused and nothing of its row is written.
TEST_F(CobolExact, EighteenDigitsGoBothWaysExactly) {
    TableFile cobol_file(queue, ks::test::kFileKinds[2], kExactRecord, kExactAttributes);
    Texts shown = Run("W", cobol_file.def()->filename);
    ASSERT_EQ(shown.size(), 3u);
    std::vector<std::vector<DBCVALUE>> rows = ReadRows(cobol_file);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(ShownExact(rows[0]),
              "C:'0001'|X:999999999999999999|X:999999999999999999|X:9999999999999999.99|"
              "X:0.999999999999999999|X:99999999999999999|X:999999999999999999|"
              "X:999999999999999999|X:999999999999999999");
    EXPECT_EQ(ShownExact(rows[1]),
              "C:'0002'|X:0|X:-999999999999999999|X:-9999999999999999.99|"
              "X:0.000000000000000001|X:-99999999999999999|X:-999999999999999999|"
              "X:-999999999999999999|X:-999999999999999999");
    EXPECT_EQ(ShownExact(rows[2]),
              "C:'0003'|X:123456789012345678|X:-123456789012345677|X:-1234567890123456.79|"
              "X:0.123456789012345678|X:10000000000000001|X:123456789012345678|"
              "X:-123456789012345677|X:100000000000000001");

    // Every number one unit toward zero, and zero one unit up.
    DBCVALUE unit{};
    for (std::vector<DBCVALUE>& row : rows) {
        for (std::size_t i = 1; i < row.size(); ++i) {
            ks::dbc::Exact number = ks::dbc::ExactOf(row[i]);
            ks::dbc::SetDecimal(&unit, {number.unscaled > 0 ? -1 : 1, number.scale});
            DBCAddS(queue, &row[i], &unit, &row[i]);
        }
    }
    TableFile changed(queue, ks::test::kFileKinds[2], kExactRecord, kExactAttributes);
    WriteRows(changed, rows);
    EXPECT_EQ(Run("R", changed.def()->filename),
              (Texts{"0001| 999999999999999998| 999999999999999998| 9999999999999999.98|"
                     ".999999999999999998| 099999999999999998| 999999999999999998|"
                     " 999999999999999998| 999999999999999998",
                     "0002| 000000000000000001|-999999999999999998|-9999999999999999.98|"
                     ".000000000000000000|-099999999999999998|-999999999999999998|"
                     "-999999999999999998|-999999999999999998",
                     "0003| 123456789012345677|-123456789012345676|-1234567890123456.78|"
                     ".123456789012345677| 010000000000000000| 123456789012345677|"
                     "-123456789012345676| 100000000000000000"}));

    // One beyond 18 digits: refused, and the file keeps its three rows.
    std::vector<DBCVALUE> beyond = rows[0];
    beyond[0] = ks::test::TextValue("0004");
    ks::dbc::SetDecimal(&beyond[1], {1000000000000000000, 0});
    ASSERT_NE(changed.Open("Mode=Insert"), nullptr);
    DSSetRowS(queue, changed.handle(), 4, ' ');
    EXPECT_LT(DSPutDataS(queue, changed.handle(), 1, beyond.data(),
                         static_cast<int>(beyond.size())),
              0);
    Texts refused = ks::test::Messages(queue);
    ASSERT_FALSE(refused.empty());
    EXPECT_EQ(refused[0].substr(0, 5), "22003");
    changed.Close();
    EXPECT_EQ(Run("R", changed.def()->filename).size(), 3u);
}

}  // namespace
