// Arbitrary statement attribute strings ("MaxRows=10;CursorName=C1;..."):
// a statement is created with the input as its attributes and the input is
// set on it again, over a small catalog, and the statement is described. A
// crash, a hang or a leak is a finding; refusals are not.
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
        tables->Table("CREATE TABLE A (ID INTEGER PRIMARY KEY, NAME CHAR(10), X INTEGER)")
            .IndexSort("A", "ID");
        return tables;
    }();
    return *catalog;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ks::test::SqlTables& catalog = Catalog();
    const std::string attributes(reinterpret_cast<const char*>(data), size);
    const std::string sql = "SELECT ID, NAME FROM A WHERE X > ? FOR UPDATE OF NAME";
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    KSHEAP heap = ks_hpcreate(4096);
    KSHANDLE stream = ks_ststring_s(heap, const_cast<char*>(sql.data()), sql.size());
    SQLSTATEMENT_S* statement =
        SQLCreateStatementS(queue, catalog.handle(), stream, attributes.c_str(),
                            static_cast<DBCLEN>(attributes.size()));
    if (statement != nullptr) {
        DBCFreeMsgsS(queue);
        SQLSetStatementAttrsS(queue, statement, attributes.c_str(),
                              static_cast<DBCLEN>(attributes.size()));
        for (long i = 0; i < SQLNumStatementColsS(queue, statement); ++i) {
            SQLDescribeStatementColS(queue, statement, i + 1);
        }
    }
    SQLDestroyStatementS(queue, statement);
    ks_stclose_s(stream);
    ks_hpdestroy(heap);
    DBCDestroyMsgQueueS(queue);
    return 0;
}
