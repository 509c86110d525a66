// Running a catalog function's statement on the layout the data dictionary
// has.
#include "brisant/driver/catalog/catalogrun.h"

#include <string_view>

#include "brisant/driver/statement/statement.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::driver {

namespace {

// Builds a catalog statement for one layout of the system tables, runs it, and tries a second text
// when the first failed for want of a column. The statement's message queue steers this: its code
// tells failure, its SQLSTATEs tell the cause. The first failure's messages are set aside before
// the second run, so that they can be put back.
catalog::CatalogContext ContextOf(const DRVSTMTDATA& statement, catalog::Layout layout) {
    const DRVCONNDATA& connection = *statement.connection;
    catalog::CatalogContext context;
    context.identifiers = statement.metadata_id != SQL_FALSE;
    context.layout = layout;
    context.nullable = static_cast<catalog::NullableSetting>(connection.settings.nullable);
    // SQL_ATTR_CURRENT_CATALOG: this driver has none.
    context.current_catalog = {};
    context.odbc3_types = connection.environment->odbc_version >= SQL_OV_ODBC3;
    return context;
}

bool HasState(DBCHANDLE queue, std::string_view state) {
    // The records are read from a copy, so that the statement's queue keeps them for the caller.
    OwnedQueue copy;
    DBCCopyMessagesS(copy.get(), queue);
    KSTCHAR_T record_state[6] = {};
    while (DBCQueryMsgS(copy.get(), nullptr, record_state, nullptr, nullptr, 0, nullptr) ==
           DBC_SUCCESS) {
        if (state == record_state) {
            return true;
        }
    }
    return false;
}

}  // namespace

void RunCatalogQuery(DRVSTMTDATA& statement, const CatalogTextBuilder& build) {
    DBCHANDLE queue = statement.queue.get();
    const std::string text = build(ContextOf(statement, catalog::Layout::kQualifierOwner));
    ExecCatalogQuery(statement, text);
    const DBCRETURN code = DBCGetMsgCodeS(queue);
    if (code >= 0 || !HasState(queue, "42S22")) {
        return;
    }
    const std::string schema_text = build(ContextOf(statement, catalog::Layout::kSchema));
    // A text that does not depend on the layout would only fail in the same way again.
    if (schema_text == text) {
        return;
    }
    OwnedQueue first(queue);
    DBCMoveMessagesS(first.get(), queue);
    ExecCatalogQuery(statement, schema_text);
    // The second failure's messages make way for the first ones, and the code saved before the
    // move is registered again. After a success the first messages stay out of the queue.
    if (DBCGetMsgCodeS(queue) < 0) {
        DBCFreeMsgsS(queue);
        DBCMoveMessagesS(queue, first.get());
        DBCRegisterMsgCodeS(queue, code);
    }
}

}  // namespace ks::driver
