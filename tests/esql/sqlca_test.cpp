// The SQLCA as the entries leave it: byte images in either byte order and
// character set, the order of the calls of one statement, the process
// environment and its ODBC handle.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/process/librarybox.h"
#include "lib/dbc/config/debuglog.h"
#include "runtime/esql/layout/byteorder.h"
#include "runtime/esql/layout/sqlca.h"
#include "runtime/esql/process/environment.h"
#include "runtime/esql/process/report.h"
#include "runtime/settingrows/settingrows.h"
#include "tests/esql/esql_fixture.h"
#include "tests/esql/esql_harness.h"
#include "tests/support/library_boxes.h"
#include "tests/support/scratch_files.h"

namespace {

using ks::test::EsqlProgram;
using ks::test::HostItem;
using ks::test::HostStorage;

// Copies the bytes into a vector so that an expectation compares them by value and prints both
// sides when it fails. The caller vouches that `count` bytes can be read at `at`.
std::vector<unsigned char> Bytes(const unsigned char* at, size_t count) {
    return std::vector<unsigned char>(at, at + count);
}

class EsqlSqlcaTest : public ks::test::EsqlTest {};

TEST_F(EsqlSqlcaTest, ResetsInTheProgramsByteOrderAndCharacterSet) {
    // `blank` is the space of the character set the flags select, 0x20 or 0x40, and `state` is
    // SQLSTATE 00000 in the same set.
    struct Case {
        unsigned flags;
        unsigned char blank;
        std::vector<unsigned char> state;
    };
    const Case cases[] = {
        {0, 0x20, {'0', '0', '0', '0', '0'}},
        {ks::esql::kFlagBigEndian, 0x20, {'0', '0', '0', '0', '0'}},
        {ks::esql::kFlagEbcdic, 0x40, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0}},
        {ks::esql::kFlagEbcdic | ks::esql::kFlagBigEndian, 0x40, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EsqlProgram program(c.flags);
        // 0x55 is neither zero nor a blank in either character set, so a byte that nobody writes
        // cannot pass for a reset one.
        std::memset(&program.sqlca(), 0x55, sizeof program.sqlca());
        std::memcpy(program.sqlca().sqlcaid, "SQLCA   ", 8);
        program.Exec("CLOSE NOTHING");  // fails; the next BEGIN resets
        program.Exec("COMMIT");
        // No connection: the statement fails with the run time's own error.
        program.Exec("");
        // The reset is called directly here, so the checks below see its result and not what the
        // failed statements left. SQLCAID is expected in ASCII under every flag, EBCDIC included,
        // while the text fields follow the character set.
        ks::esql::ResetSqlca(program.sqlca(), c.flags);
        const ks::esql::SqlcaImage& sqlca = program.sqlca();
        EXPECT_EQ(Bytes(sqlca.sqlcaid, 8), Bytes(reinterpret_cast<const unsigned char*>("SQLCA   "), 8));
        EXPECT_EQ(Bytes(sqlca.sqlcode, 4), std::vector<unsigned char>(4, 0));
        EXPECT_EQ(Bytes(sqlca.sqlerrmc, 70), std::vector<unsigned char>(70, c.blank));
        EXPECT_EQ(Bytes(sqlca.sqlerrp, 8), std::vector<unsigned char>(8, c.blank));
        EXPECT_EQ(Bytes(sqlca.sqlwarn, 11), std::vector<unsigned char>(11, c.blank));
        EXPECT_EQ(Bytes(sqlca.sqlstate, 5), c.state);
    }
}

TEST_F(EsqlSqlcaTest, WritesSqlcodeInEitherByteOrder) {
    ks::esql::SqlcaImage sqlca{};
    // -1 is FF in all four bytes and so looks the same in either order. The order shows only with
    // the 100 that SetNoData stores: 00 00 00 64 big-endian, 64 00 00 00 little-endian.
    ks::esql::WriteSqlca(sqlca, ks::esql::kFlagBigEndian, {-1, "HY000", "x"});
    EXPECT_EQ(Bytes(sqlca.sqlcode, 4), (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFF}));
    ks::esql::WriteSqlca(sqlca, 0, {-1, "HY000", "x"});
    EXPECT_EQ(Bytes(sqlca.sqlcode, 4), (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFF}));
    ks::esql::SetNoData(sqlca, ks::esql::kFlagBigEndian);
    EXPECT_EQ(Bytes(sqlca.sqlcode, 4), (std::vector<unsigned char>{0, 0, 0, 0x64}));
    ks::esql::SetNoData(sqlca, 0);
    EXPECT_EQ(Bytes(sqlca.sqlcode, 4), (std::vector<unsigned char>{0x64, 0, 0, 0}));
    // 258 is 0x0102. Its two low bytes differ, so a swapped order would show. The row count goes
    // to the third SQLERRD element, index 2.
    ks::esql::SetRowCount(sqlca, ks::esql::kFlagBigEndian, 258);
    EXPECT_EQ(Bytes(sqlca.sqlerrd[2], 4), (std::vector<unsigned char>{0, 0, 1, 2}));
    // A text of 100 characters: its first 70, and SQLERRML 70.
    std::string text(100, 'm');
    ks::esql::WriteSqlca(sqlca, 0, {-1, "42000", text});
    EXPECT_EQ(Bytes(sqlca.sqlerrml, 2), (std::vector<unsigned char>{70, 0}));
    EXPECT_EQ(Bytes(sqlca.sqlerrmc, 70), std::vector<unsigned char>(70, 'm'));
}

TEST_F(EsqlSqlcaTest, FailsAnOdbcErrorThatLeftNoDiagnostic) {
    ks::esql::SqlcaImage sqlca{};
    // A null statement handle has no diagnostic records to read, so the return code alone decides.
    // An error falls back to -1 with HY000.
    ks::esql::FillFromOdbc(sqlca, 0, {}, SQL_INVALID_HANDLE, SQL_HANDLE_STMT, SQL_NULL_HSTMT);
    EXPECT_EQ(ks::esql::GetBinary(sqlca.sqlcode, 4, false), -1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(sqlca.sqlstate), 5), "HY000");
    // The image still holds the -1 of the call before. A success with information must therefore
    // write the zero itself and not merely leave the code alone.
    ks::esql::FillFromOdbc(sqlca, 0, {}, SQL_SUCCESS_WITH_INFO, SQL_HANDLE_STMT, SQL_NULL_HSTMT);
    EXPECT_EQ(ks::esql::GetBinary(sqlca.sqlcode, 4, false), 0);
}

TEST_F(EsqlSqlcaTest, KeepsTheFirstFailureOfAStatementUntilTheNextBegins) {
    EsqlProgram program;
    HostStorage storage;
    HostItem item = storage.Text(4, "X");
    // Binding without KSSQLBEGINSTMT: the environment is made, the call
    // context is missing.
    KSSQLBINDPARAMETER(reinterpret_cast<unsigned char*>(&program.sqlca()), program.block(),
                       item.address);
    // Outcome() joins SQLCODE, SQLSTATE and the message text, so one comparison covers all three.
    EXPECT_EQ(program.Outcome(),
              "-1 HY000 [KESTRUM][ESQL Runtime]Process environment is not allocated");
    // A copy of the whole image. Comparing all of it after EXECDIRECT and FETCH shows that later
    // calls of a failed statement change nothing, neither the code nor the message.
    ks::esql::SqlcaImage kept = program.sqlca();
    KSSQLEXECDIRECT(reinterpret_cast<unsigned char*>(&program.sqlca()), program.block());
    KSSQLFETCH(reinterpret_cast<unsigned char*>(&program.sqlca()), program.block());
    EXPECT_EQ(std::memcmp(&kept, &program.sqlca(), sizeof kept), 0);

    // An indicator for a number without a host variable fails the bind and
    // ends the statement's context: its EXECDIRECT fails the same way.
    KSSQLBEGINSTMT(reinterpret_cast<unsigned char*>(&program.sqlca()), program.block());
    // KSSQLBEGINSTMT clears the kept failure. Without it the calls below would leave the old error
    // standing.
    EXPECT_EQ(program.code(), 0);
    unsigned char* area = program.block() + ks::esql::kBindOffset;
    // Writes the parameter number 3 as two big-endian bytes, 00 03, into the bind area. No host
    // variable has been bound under that number since KSSQLBEGINSTMT.
    ks::esql::PutBig(area + 8, 2, 3);
    std::int16_t indicator = 0;
    KSSQLBINDINDICATOR(reinterpret_cast<unsigned char*>(&program.sqlca()), program.block(),
                       reinterpret_cast<unsigned char*>(&indicator));
    EXPECT_EQ(program.Outcome(), "-1 HY000 [KESTRUM][ESQL Runtime]Illegal parameter number");
    // The code is cleared by hand because a call that finds a failure in the SQLCA leaves it as it
    // is. With zero there, EXECDIRECT goes on and reports the missing context itself.
    std::memset(program.sqlca().sqlcode, 0, 4);
    KSSQLEXECDIRECT(reinterpret_cast<unsigned char*>(&program.sqlca()), program.block());
    EXPECT_EQ(program.Outcome(),
              "-1 HY000 [KESTRUM][ESQL Runtime]Process environment is not allocated");

    // A host variable without bytes, or longer than a text may be, is
    // refused at once.
    HostItem empty = item;
    // `empty` and `huge` are copies of `item` with another length but the same address. Only four
    // characters of storage lie behind it, so the 70000 has to be refused before any byte is read.
    empty.length = 0;
    program.Exec("COMMIT", {empty});
    EXPECT_EQ(program.code(), -1);
    EXPECT_EQ(program.state(), "HY090") << program.Outcome();
    HostItem huge = item;
    huge.length = 70000;
    program.Exec("COMMIT", {huge});
    EXPECT_EQ(program.state(), "HY090") << program.Outcome();

    // With no host variable to refuse, the statement gets as far as looking for a connection. The
    // HY090 of the statement before does not carry over.
    program.Exec("COMMIT");
    EXPECT_EQ(program.Outcome(), "-1 HY000 [KESTRUM][ESQL Runtime]Connection not open");
    program.Exec("SET CONNECTION C1");
    EXPECT_EQ(program.Outcome(), "-1 42000 [KESTRUM][ESQL Runtime] expected before C1");
}

TEST_F(EsqlSqlcaTest, UsesOnlyAnEnvironmentHandleTheProgramMarksAsItsOwn) {
    // Spaces in the handle slot (a block left uninitialised) are not a handle.
    EsqlProgram blank;
    // The block is raw bytes, so the slot is found by its offset in BlockImage. The program has
    // not marked the handle as its own.
    std::memset(blank.block() + offsetof(ks::esql::BlockImage, henv), ' ', 8);
    blank.Exec("COMMIT");
    // COMMIT fails without a connection, but it has made the environment by then and put a real
    // handle into the slot.
    EXPECT_NE(blank.henv(), nullptr);
    void* spaces = nullptr;
    std::memset(&spaces, ' ', sizeof spaces);
    EXPECT_NE(blank.henv(), spaces);
    KSSQLEXITPROC();
    EXPECT_EQ(ks::esql::ExistingEnvironment(), nullptr);

    // So is the handle of an environment that has ended.
    EsqlProgram again;
    // Copies everything before the bind area. After KSSQLEXITPROC the handle in that block belongs
    // to an environment that is gone, and the slot is again not marked as the program's own.
    std::memcpy(again.block(), blank.block(), ks::esql::kBindOffset);
    again.Exec("COMMIT");
    EXPECT_EQ(again.code(), -1);
    EXPECT_NE(again.henv(), nullptr);
    KSSQLEXITPROC();

    // A handle the program obtained itself and marked as its own is used.
    SQLHENV own = SQL_NULL_HENV;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &own)));
    // ODBC wants the version set on an environment before a connection handle is allocated from
    // it, so a program that brings its own handle does this first.
    SQLSetEnvAttr(own, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    EsqlProgram given;
    ks::esql::PutPointer(given.block() + offsetof(ks::esql::BlockImage, henv), own);
    // The mark is a four-byte big-endian 1. The handle and the mark go together: the two blocks
    // above carried a handle without it.
    ks::esql::PutBig(given.block() + offsetof(ks::esql::BlockImage, own_henv), 4, 1);
    given.Exec("COMMIT");
    EXPECT_EQ(given.henv(), own);
    // KSSQLGETENV reports the handles in the block. The environment is still the program's own,
    // and the connection handle is null because no CONNECT has succeeded.
    KSSQLGETENV(reinterpret_cast<unsigned char*>(&given.sqlca()), given.block());
    EXPECT_EQ(given.henv(), own);
    EXPECT_EQ(given.hdbc(), nullptr);
    // KSSQLEXITPROC frees it with the environment.
}

TEST_F(EsqlSqlcaTest, HandsOutItsExitProcedure) {
    unsigned char item[8] = {};
    KSSQLGETEXITPROC(item);
    int (*procedure)() = nullptr;
    // The item is plain bytes with no promised alignment, so the pointer is copied out and not
    // read through a cast.
    std::memcpy(&procedure, item, sizeof procedure);
    EXPECT_EQ(procedure, &KSSQLEXITPROC);
    EXPECT_EQ(ESQLRUN32(), 0);
    // In a process that never used the run time it does nothing.
    EXPECT_EQ(procedure(), 0);
    // Calling the exit procedure must not create an environment just to end it.
    EXPECT_EQ(ks::esql::ExistingEnvironment(), nullptr);
}

TEST_F(EsqlSqlcaTest, LogsTheMessagesOfFailedCallsWithoutTheirPasswords) {
    SetSetting("TLM_VERBOSE", 2);
    // Both results are declared outside the block below because they are checked after its
    // environment variables have gone out of scope.
    std::string log;
    std::vector<std::string> shown;
    EsqlProgram program;
    {
        ks::os::ScopedEnv windir("KESTRUM_WINDIR", File(""));
        ks::os::ScopedEnv config("KSDEBUGCONF", "esqldebug.ini");
        ASSERT_TRUE(ks::test::WriteFileBytes(File("esqldebug.ini"),
                                             "[Flags]\nESQL=ON\n[Output]\nFile=" + File("esql.log") +
                                                 "\n"));
        // Reads the configuration that the two variables name, so it has to come after they are
        // set and the file is written.
        DBCDebugLogInitializeS();
        // Where a window can be shown each message is also shown in a box.
        shown = ks::test::AnsweringLibraryBoxes("KESTRUM Tallowmere - Error", [&] {
            // The unique name makes sure that no such data source exists, and the driver manager
            // answers with IM002. The password stands in the connection string, from where it
            // could reach a message.
            program.Exec("CONNECT TO 'DSN=NoSuchSource_" + ks::test::UniqueName("x") +
                         ";UID=u;PWD=TopSecret1' AS C1");
            EXPECT_EQ(program.code(), -1);
            // The statement has a parameter marker but no host variable, which is an error the run
            // time finds by itself.
            program.Exec("CONNECT TO ? AS C1");
            EXPECT_EQ(program.code(), -1);
        });
        // Read while the scratch configuration is still in force, before the second initialisation
        // turns the log away from this file.
        log = ks::test::ReadFileBytes(File("esql.log"));
    }
    DBCDebugLogInitializeS();  // the process's own configuration again
    // These two finds show that both failures were logged. Without them an empty log would pass
    // the password check too.
    EXPECT_NE(log.find("IM002"), std::string::npos) << log;
    EXPECT_NE(log.find("Dynamic parameter missing"), std::string::npos) << log;
    EXPECT_EQ(log.find("TopSecret1"), std::string::npos) << log;
    EXPECT_EQ(program.message().find("TopSecret1"), std::string::npos);
    if (ks::os::CanShowWindows()) {
        // The boxes come in the order of the statements: the last is the run time's own message
        // for the second CONNECT, and the first must also stand in the log word for word.
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown.back(), "[KESTRUM][ESQL Runtime]Dynamic parameter missing") << shown.back();
        EXPECT_NE(log.find(shown.front()), std::string::npos) << shown.front();
    } else {
        EXPECT_TRUE(shown.empty());
    }
    for (const std::string& text : shown) {
        EXPECT_EQ(text.find("TopSecret1"), std::string::npos) << text;
    }
}

// TLM_VERBOSE 1 shows every message of the run time's own; 0 none.
TEST_F(EsqlSqlcaTest, VerboseShowsTheRunTimesOwnMessages) {
    for (std::uint32_t verbose : {0u, 1u}) {
        SetSetting("TLM_VERBOSE", verbose);
        // Ends the environment of the round before, so that the CONNECT below starts a new one
        // with the changed setting in place.
        KSSQLEXITPROC();
        EsqlProgram program;
        const std::vector<std::string> shown = ks::test::AnsweringLibraryBoxes(
            "KESTRUM Tallowmere - Error", [&] { program.Exec("CONNECT TO ? AS C1"); });
        EXPECT_EQ(program.code(), -1) << verbose;
        // One box is expected only when the setting is 1 and windows can be shown. For 0, or
        // without a display, the list must be empty although the statement failed all the same.
        EXPECT_EQ(shown.size(), verbose != 0 && ks::os::CanShowWindows() ? 1u : 0u) << verbose;
        if (!shown.empty()) {
            EXPECT_EQ(shown.front(), "[KESTRUM][ESQL Runtime]Dynamic parameter missing");
        }
    }
}

TEST_F(EsqlSqlcaTest, TakesItsSettingsFromTheRegistryByType) {
    // This setting is a number, so the text "0" is ignored and autocommit keeps its default. The
    // empty trace file name changes nothing either.
    SetTextSetting("SQL_ATTR_AUTOCOMMIT", "0");
    SetSetting("SQL_ATTR_QUERY_TIMEOUT", 7);
    SetTextSetting("SQL_ATTR_TRACEFILE", "");
    SetTextSetting("SQL_ATTR_TRANSLATE_LIB", "xlate.so");
    SetSetting("TLM_FETCH_SCROLL", 1);
    ks::esql::EsqlSettings settings = ks::esql::ReadEsqlSettings();
    // Starts from the defaults and changes just three members. Comparing the whole structure thus
    // also proves that the other values had no effect.
    ks::esql::EsqlSettings expected;
    expected.query_timeout = 7;
    expected.translate_lib = "xlate.so";
    expected.fetch_scroll = 1;
    EXPECT_EQ(settings, expected);
}

// Each setting of the run time's rows lands in a member of its own: a value
// given for one row alone changes the settings, and no two rows change them
// alike. A value of the other type is ignored.
TEST_F(EsqlSqlcaTest, EachSettingRowFillsAMemberOfItsOwn) {
    namespace rows = ks::settingrows;
    const ks::esql::EsqlSettings defaults;
    std::vector<ks::esql::EsqlSettings> read;
    for (const rows::SettingRow* row : rows::kRows) {
        // Rows meant for other programs, and rows the run time does not read, would leave the
        // settings at their defaults and fail the checks below.
        if (!rows::Holds(row->programs, rows::Programs::kEsql) || !row->RunTimeReads()) {
            continue;
        }
        SCOPED_TRACE(row->name);
        const std::string name(row->name);
        // Removes the values of the row before, so that each reading differs from the defaults by
        // one row alone.
        ks::reg::ActiveStore()->DeleteKey(ks::reg::Hive::kLocalMachine, ks::esql::kEsqlSettingsKey);
        // First a value of the wrong type: a number for a text row, a text for a number row. It
        // must read as if nothing were set, and the right type then replaces it under the same
        // name.
        if (row->IsText()) {
            SetSetting(name, 5);
        } else {
            SetTextSetting(name, "5");
        }
        EXPECT_EQ(ks::esql::ReadEsqlSettings(), defaults);
        if (row->IsText()) {
            SetTextSetting(name, "x-" + name);
        } else {
            // Adding 7 to the row's own default keeps the value away from it whatever it is: 0
            // becomes 7, 1 becomes 8. A fixed number could equal some default and change nothing.
            SetSetting(name, static_cast<std::uint32_t>(row->esql_default) + 7);
        }
        read.push_back(ks::esql::ReadEsqlSettings());
        EXPECT_NE(read.back(), defaults);
        // Compares the new reading with all earlier ones and stops before the last element, which
        // is the new reading itself. For the first row the loop does not run.
        for (std::size_t other = 0; other + 1 < read.size(); ++other) {
            EXPECT_NE(read[other], read.back()) << other;
        }
    }
    // The count guards against a filter that skips rows unnoticed. Adding or removing a row that
    // the run time reads means changing this number.
    EXPECT_EQ(read.size(), 20u);
}

}  // namespace
