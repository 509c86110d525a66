// Feeds arbitrary text through statement creation with the query compiler:
// every statement that parses is compiled against a small catalog (the
// tables of the sqllogictest scripts the seeds come from, and two keyed
// tables for joins). A crash, a hang, unbounded recursion or a leak is a
// finding; refusals are not.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/base/memory/heap.h"
#include "lib/base/containers/stream.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/planner/statementplan.h"
#include "lib/sql/sqlservice.h"
#include "tests/support/sql_tables.h"

namespace {

ks::test::SqlTables& Catalog() {
    static ks::test::SqlTables* catalog = [] {
        DMSetTableSourceS(&ks::test::SqlTables::Hooks());
        auto* tables = new ks::test::SqlTables;
        tables->Table("CREATE TABLE t1 (a INTEGER, b INTEGER, c INTEGER, d INTEGER, e INTEGER)");
        for (const char* name : {"tab0", "tab1"}) {
            tables->Table(std::string("CREATE TABLE ") + name +
                          " (pk INTEGER PRIMARY KEY, col0 INTEGER, col1 DOUBLE, col2 VARCHAR(40), "
                          "col3 INTEGER, col4 DOUBLE, col5 VARCHAR(40))");
        }
        tables->Table("CREATE TABLE A (ID INTEGER PRIMARY KEY, NAME CHAR(10), X INTEGER)")
            .Table("CREATE TABLE B (ID INTEGER DUPLICATE, NAME CHAR(10), Y DATE)")
            .IndexSort("A", "ID");
        return tables;
    }();
    return *catalog;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ks::test::SqlTables& catalog = Catalog();
    std::string text(reinterpret_cast<const char*>(data), size);
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    KSHEAP heap = ks_hpcreate(4096);
    KSHANDLE stream = ks_ststring_s(heap, text.data(), text.size());
    SQLSTATEMENT_S* statement =
        SQLCreateStatementS(queue, catalog.handle(), stream, nullptr, DBC_NTS);
    if (statement != nullptr) {
        for (long i = 0; i <= SQLNumStatementColsS(queue, statement); ++i) {
            SQLDescribeStatementColS(queue, statement, i + 1);
        }
    }
    SQLDestroyStatementS(queue, statement);
    ks_stclose_s(stream);
    ks_hpdestroy(heap);
    DBCDestroyMsgQueueS(queue);
    return 0;
}
