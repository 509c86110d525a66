// The debug lines of statement creation and destruction.
#include <gmock/gmock.h>

#include <string>

#include "lib/dbc/config/debugsink.h"
#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/dbc/config/debuglog.h"
#include "tests/parser/parser_fixture.h"
#include "tests/parser/statement_catalog.h"
#include "tests/support/scratch_files.h"

namespace ks::test {
namespace {

TEST(StatementLog, CreationShowsAtMost1023CharactersOfTheAttributes) {
    ks::os::ScopedTempDirectory dir;
    ks::os::ScopedEnv windir("KESTRUM_WINDIR", dir.path());
    ks::os::ScopedEnv config("KSDEBUGCONF", "debug.ini");
    const std::string log = dir.File("debug.log");
    ASSERT_TRUE(WriteFileBytes(dir.File("debug.ini"),
                               "[Flags]\nSQLLibrary=ON\n[Output]\nFile=" + log + "\n"));
    // The ini file and both variables have to be in place before this call, which sets up logging
    // from them.
    DBCDebugLogInitializeS();

    // "CursorName=" has 11 characters, so the string is 1111 long. The log line keeps the first
    // 1023, which leaves 1012 of the 1100 letters.
    const std::string attributes = "CursorName=" + std::string(1100, 'c');
    std::string sql = "SELECT A FROM T";
    ScopedQueue queue;
    KSHEAP heap = ks_hpcreate(1024);
    KSHANDLE stream = ks_ststring_s(heap, sql.data(), sql.size());
    SQLSTATEMENT_S* statement =
        SQLCreateStatementS(queue, StatementCatalog(), stream, attributes.c_str(), DBC_NTS);
    ASSERT_NE(statement, nullptr);
    // The attribute itself is kept whole.
    EXPECT_EQ(std::string(statement->cursor_name), std::string(1100, 'c'));
    // The log shows the address as a decimal long. It is turned into text now because the pointer
    // may not be used once the statement is destroyed.
    const std::string handle =
        std::to_string(static_cast<long>(reinterpret_cast<std::uintptr_t>(statement)));
    SQLDestroyStatementS(queue, statement);
    ks_stclose_s(stream);
    ks_hpdestroy(heap);

    ks::debug::SetDebugOutput({});
    const std::vector<std::string> lines = ReadFileLines(log);
    // The scoped variable would be restored only at the end of the test, but the call below must
    // already find it unset, so that later tests do not log into this directory.
    ks::os::UnsetEnv("KSDEBUGCONF");
    DBCDebugLogInitializeS();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "SQLLibrary:\tSQLCreateStatement: Statement=" + handle + ",Attributes='" +
                            attributes.substr(0, 1023) + "'");
    EXPECT_EQ(lines[1], "SQLLibrary:\tSQLDestroyStatement: Statement=" + handle);
}

}  // namespace
}  // namespace ks::test
