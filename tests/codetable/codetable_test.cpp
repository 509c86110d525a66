#include "lib/dbc/config/codetable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "tests/support/queue_records.h"

// Tables live as long as the process and at most ten of them fit, so the
// tests below share one budget: each loads only the files it needs, always
// under the same names (a repeated run finds them loaded), and the test that
// fills every slot does so in a child process of its own.

namespace {

using ks::os::ScopedTempDirectory;
using ks::test::DrainQueue;
using ks::test::ScopedQueue;

// One directory for the whole program: a table keeps its file name.
const ScopedTempDirectory& Scratch() {
    static ScopedTempDirectory dir("kscodetable");
    return dir;
}

std::string TableFile(const std::string& name, const std::string& text) {
    std::string path = Scratch().File(name);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return path;
}

unsigned char To(DBCHANDLE table, int byte) {
    return static_cast<unsigned char>(
        DBCTranslateCharToDataSourceS(table, static_cast<char>(byte)));
}
unsigned char From(DBCHANDLE table, int byte) {
    return static_cast<unsigned char>(
        DBCTranslateCharFromDataSourceS(table, static_cast<char>(byte)));
}

// The bytes that the table changes, as "a>b" in both directions.
std::string Changes(DBCHANDLE table) {
    std::string to, from;
    for (int b = 0; b < 256; ++b) {
        if (To(table, b) != b) {
            to += std::to_string(b) + ">" + std::to_string(To(table, b)) + " ";
        }
        if (From(table, b) != b) {
            from += std::to_string(b) + ">" + std::to_string(From(table, b)) + " ";
        }
        EXPECT_EQ(DBCTranslateCharToNetworkS(table, static_cast<char>(b)),
                  DBCTranslateCharToDataSourceS(table, static_cast<char>(b)));
        EXPECT_EQ(DBCTranslateCharFromNetworkS(table, static_cast<char>(b)),
                  DBCTranslateCharFromDataSourceS(table, static_cast<char>(b)));
    }
    return "to: " + to + "| from: " + from;
}

DBCHANDLE LettersTable() {
    static DBCHANDLE table =
        DBCLoadTranslationTableS(TableFile("letters.tab", "65:97 66:98\r\n").c_str());
    return table;
}

TEST(CodeTable, WithoutASlashTheWayBackIsTheInverse) {
    ASSERT_NE(LettersTable(), nullptr);
    EXPECT_EQ(Changes(LettersTable()), "to: 65>97 66>98 | from: 97>65 98>66 ");
    EXPECT_EQ(Changes(nullptr), "to: | from: ");
}

TEST(CodeTable, ASlashLineSplitsTheWayThereFromTheWayBack) {
    DBCHANDLE table = DBCLoadTranslationTableS(
        TableFile("split.tab", "65:97\n   / the rest is ignored 1:2\n97:66\n").c_str());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Changes(table), "to: 65>97 | from: 97>66 ");
}

TEST(CodeTable, PairsReadAsDecimalElseHexadecimal) {
    const std::string text =
        "4a:4b\t10:1f b:C 0x41:0x5A\n"  // hex, decimal 10:1, hex 11:12, hex 65:90
        "300:5 5:256 -1:7 200:201\n"    // out of range pairs are skipped
        "ff:fe 150:151 junk 160:161\n"  // the first non-pair ends the line
        "\n"
        "   2:3 ; 4:5\n"        // leading blanks; ";" ends the line
        "170:171extra 180:\n";  // digits stop at the first non-digit
    DBCHANDLE table = DBCLoadTranslationTableS(TableFile("pairs.tab", text).c_str());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(To(table, 0x4a), 0x4b);
    EXPECT_EQ(To(table, 10), 1);
    EXPECT_EQ(To(table, 16), 16);
    EXPECT_EQ(To(table, 11), 12);
    EXPECT_EQ(To(table, 65), 90);
    EXPECT_EQ(To(table, 200), 201);
    EXPECT_EQ(To(table, 255), 254);
    EXPECT_EQ(To(table, 150), 151);
    EXPECT_EQ(To(table, 160), 160);
    EXPECT_EQ(To(table, 2), 3);
    EXPECT_EQ(To(table, 4), 4);
    EXPECT_EQ(To(table, 170), 171);
    EXPECT_EQ(To(table, 180), 180);
    EXPECT_EQ(To(table, 5), 5);
    EXPECT_EQ(From(table, 0x4b), 0x4a);
    EXPECT_EQ(From(table, 90), 65);
}

TEST(CodeTable, APairIsNeverCutByALongLine) {
    // Pairs of no consequence up to a pair that straddles byte 511 of its line.
    std::string line;
    while (line.size() < 508) {
        line += "20:20 ";
    }
    line += "65:97 66:98\n";
    DBCHANDLE table = DBCLoadTranslationTableS(TableFile("long.tab", line).c_str());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(To(table, 65), 97);
    EXPECT_EQ(To(table, 66), 98);
    // Cut at byte 511, "65:97" would have become "6" and "5:97".
    EXPECT_EQ(To(table, 5), 5);
}

TEST(CodeTable, TheSameNameGivesTheSameTable) {
    const std::string path = Scratch().File("letters.tab");
    ASSERT_NE(LettersTable(), nullptr);
    const int loaded = ks::dbc::LoadedTranslationTables();
    EXPECT_EQ(DBCLoadTranslationTableS(path.c_str()), LettersTable());
    EXPECT_EQ(DBCLoadTranslationTableS((path + "   ").c_str()), LettersTable());
    EXPECT_EQ(ks::dbc::LoadedTranslationTables(), loaded);
    EXPECT_EQ(std::string(static_cast<PTRANSTAB>(LettersTable())->name), path);

    EXPECT_EQ(DBCLoadTranslationTableS(""), nullptr);
    EXPECT_EQ(DBCLoadTranslationTableS("   "), nullptr);
    EXPECT_EQ(DBCLoadTranslationTableS(nullptr), nullptr);
}

// Names are file names: byte for byte, so no collation merges two of them
// ("ß" and "ss", or a soft hyphen that collation skips).
TEST(CodeTable, NamesDifferingOnlyForCollationAreDifferentTables) {
    const std::string names[] = {"strasse.tab",
                                 "stra\xDF"
                                 "e.tab",
                                 "stras\xAD"
                                 "se.tab"};
    std::vector<DBCHANDLE> tables;
    for (std::size_t i = 0; i < std::size(names); ++i) {
        const std::string pair = "65:" + std::to_string(97 + i) + "\n";
        tables.push_back(DBCLoadTranslationTableS(TableFile(names[i], pair).c_str()));
        ASSERT_NE(tables.back(), nullptr) << names[i];
    }
    for (std::size_t i = 0; i < tables.size(); ++i) {
        EXPECT_EQ(To(tables[i], 65), 97 + i) << names[i];
        EXPECT_EQ(DBCLoadTranslationTableS(Scratch().File(names[i]).c_str()), tables[i]);
    }
}

// A NUL byte is text like any other byte that is no pair: it ends the pairs
// of its line, and the lines after it count.
TEST(CodeTable, NulBytesEndTheirLineOnly) {
    const char bytes[] = "\0\n65:97\0 1:2\n66:98\n";
    const std::string text(bytes, sizeof bytes - 1);
    DBCHANDLE table = DBCLoadTranslationTableS(TableFile("zero-bytes.tab", text).c_str());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Changes(table), "to: 65>97 66>98 | from: 97>65 98>66 ");
}

TEST(CodeTable, AnUnloadableTableIsReportedAndTakesNoSlot) {
    const int loaded = ks::dbc::LoadedTranslationTables();
    const std::string missing = Scratch().File("missing.tab");
    ScopedQueue queue;
    EXPECT_EQ(DBCLoadTranslationTableS(queue, missing.c_str()), nullptr);
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_ERROR);
    auto records = DrainQueue(queue);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, "HY000");
    EXPECT_EQ(records[0].text, "Cannot load the code translation table " + missing);

    EXPECT_EQ(DBCLoadTranslationTableS(missing.c_str()), nullptr);
    EXPECT_EQ(ks::dbc::LoadedTranslationTables(), loaded);
}

TEST(CodeTable, ThreadsLoadingOneFileShareOneTable) {
    const std::string path = TableFile("shared.tab", "48:49\n");
    const int loaded = ks::dbc::LoadedTranslationTables();
    std::vector<DBCHANDLE> handles(4);
    std::vector<std::thread> threads;
    for (auto& handle : handles) {
        threads.emplace_back([&handle, &path] { handle = DBCLoadTranslationTableS(path.c_str()); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    ASSERT_NE(handles[0], nullptr);
    EXPECT_EQ(handles, std::vector<DBCHANDLE>(4, handles[0]));
    // One slot at most: none when an earlier repetition loaded the file.
    EXPECT_LE(ks::dbc::LoadedTranslationTables(), loaded + 1);
    EXPECT_EQ(To(handles[0], 48), 49);
}

struct StringCase {
    const char* name;
    DBCLEN (*function)(DBCHANDLE, const KSTCHAR_T*, DBCLEN, KSTCHAR_T*, DBCLEN);
    bool table;
    const char* input;
    DBCLEN length;
    DBCLEN capacity;
    DBCLEN result;
    const char* output;  // the output buffer afterwards; '#' marks untouched bytes
};

TEST(CodeTable, StringsTranslateByTheirRules) {
    ASSERT_NE(LettersTable(), nullptr);
    const auto to_ds = DBCTranslateStringToDataSourceS;
    const auto from_ds = DBCTranslateStringFromDataSourceS;
    const auto to_net = DBCTranslateStringToNetworkS;
    const auto from_net = DBCTranslateStringFromNetworkS;
    const StringCase cases[] = {
        // With a table, trailing blanks are neither translated nor copied.
        {"to data source, table", to_ds, true, "ABC  ", 5, 10, 3, "abC#######"},
        {"to data source, table, NTS", to_ds, true, "ABC  ", DBC_NTS, 10, 3, "abC\0######"},
        {"to data source, table, cut", to_ds, true, "ABC", DBC_NTS, 3, 2, "ab\0#######"},
        {"to data source, table, explicit cut", to_ds, true, "ABC", 3, 3, 2, "ab########"},
        {"to data source, table, empty", to_ds, true, "   ", 3, 10, 0, "\0#########"},
        {"from data source, table", from_ds, true, "abc", DBC_NTS, 10, 3, "ABc\0######"},
        {"to network, table", to_net, true, "ABC  ", 5, 10, 3, "abC#######"},
        {"from network, table", from_net, true, "ab ", DBC_NTS, 10, 2, "AB\0#######"},
        // Without a table the data-source forms copy, terminate and measure.
        {"to data source, no table, NTS", to_ds, false, "ABC  ", DBC_NTS, 10, 3, "ABC  \0####"},
        {"to data source, no table", to_ds, false, "ABC  ", 5, 10, 3, "ABC  \0####"},
        {"from data source, no table, cut", from_ds, false, "ABCDEF", 6, 4, 3, "ABC\0######"},
        // ... and the network forms copy every byte that fits.
        {"to network, no table", to_net, false, "ABC  ", 5, 3, 3, "ABC#######"},
        {"to network, no table, all", to_net, false, "ABC  ", 5, 10, 5, "ABC  #####"},
        {"to network, no table, NTS", to_net, false, "ABC  ", DBC_NTS, 10, 5, "ABC  \0####"},
        {"from network, no table, NTS cut", from_net, false, "ABC", DBC_NTS, 3, 2, "AB\0#######"},
        // No room at all.
        {"no capacity", to_ds, true, "ABC", DBC_NTS, 0, 0, "##########"},
        {"no capacity, network", to_net, false, "ABC", DBC_NTS, 0, 0, "##########"},
    };
    for (const StringCase& c : cases) {
        char out[11] = "##########";
        DBCHANDLE table = c.table ? LettersTable() : nullptr;
        EXPECT_EQ(c.function(table, c.input, c.length, out, c.capacity), c.result) << c.name;
        EXPECT_EQ(std::string(out, 10), std::string(c.output, 10)) << c.name;
    }
    EXPECT_EQ(to_ds(LettersTable(), "AB", DBC_NTS, nullptr, 10), 0);
    EXPECT_EQ(to_net(nullptr, "AB", DBC_NTS, nullptr, 10), 0);
}

TEST(CodeTable, StringsTranslateInPlace) {
    ASSERT_NE(LettersTable(), nullptr);
    struct Case {
        DBCHANDLE table;
        DBCLEN (*function)(DBCHANDLE, const KSTCHAR_T*, DBCLEN, KSTCHAR_T*, DBCLEN);
        DBCLEN result;
        const char* expected;
    } cases[] = {
        {LettersTable(), DBCTranslateStringToDataSourceS, 4, "abba"},
        {nullptr, DBCTranslateStringToDataSourceS, 4, "ABBA  "},
        {LettersTable(), DBCTranslateStringToNetworkS, 4, "abba"},
        {nullptr, DBCTranslateStringToNetworkS, 6, "ABBA  "},
    };
    for (const Case& c : cases) {
        char text[] = "ABBA  ";
        EXPECT_EQ(c.function(c.table, text, DBC_NTS, text, sizeof text), c.result) << c.expected;
        EXPECT_STREQ(text, c.expected);
    }
}

// Fills every free slot, which leaves the process unable to load another
// table: run in a fresh child process, the other tests keep their budget.
void FillEverySlotAndLoadOneMore() {
    ASSERT_NE(LettersTable(), nullptr);
    const int loaded = ks::dbc::LoadedTranslationTables();
    ASSERT_LE(loaded, kMaxTranslationTables);
    for (int i = loaded; i < kMaxTranslationTables; ++i) {
        const std::string path = TableFile("fill" + std::to_string(i) + ".tab", "1:2\n");
        EXPECT_NE(DBCLoadTranslationTableS(path.c_str()), nullptr) << i;
    }
    EXPECT_EQ(ks::dbc::LoadedTranslationTables(), kMaxTranslationTables);

    const std::string eleventh = TableFile("eleventh.tab", "1:2\n");
    ScopedQueue queue;
    EXPECT_EQ(DBCLoadTranslationTableS(queue, eleventh.c_str()), nullptr);
    auto records = DrainQueue(queue);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].code, DBC_ERROR);
    EXPECT_EQ(records[0].state, "HY000");
    EXPECT_EQ(records[0].text, "Too many code translation tables to load " + eleventh);

    // Tables already loaded are still handed out.
    ScopedQueue quiet;
    EXPECT_EQ(DBCLoadTranslationTableS(quiet, Scratch().File("letters.tab").c_str()),
              LettersTable());
    EXPECT_EQ(DBCGetMsgCodeS(quiet), DBC_SUCCESS);
}

TEST(CodeTable, AnEleventhTableIsReportedAndRefused) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            FillEverySlotAndLoadOneMore();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
