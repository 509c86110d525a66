// Opening the tables of an execution.
#include "lib/sql/sqltableopen.h"

#include <string_view>

#include "lib/base/containers/list.h"
#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/facade/dsfacade.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/truncation.h"
#include "lib/dbc/strings/attrtoken.h"
#include "lib/sql/kepttable.h"

namespace ks::sql {
namespace {

// Open attribute strings are built in a buffer of this many characters.
constexpr DBCLEN kOpenAttributesMax = 4096;

bool Given(const KSTCHAR_T* text) {
    return text != nullptr && text[0] != '\0';
}

// File types whose files are checked against the definition when opened:
// mbp 1K, mbp 4K, C-ISAM and D-ISAM.
bool ChecksAttributes(int file_type) {
    return file_type == 4 || file_type == 5 || file_type == 7 || file_type == 8;
}

// The attribute string of an open, which must stay shorter than
// kOpenAttributesMax characters: past that, "01004" goes to the queue once
// and the string counts as cut.
class AttributeBuffer {
  public:
    explicit AttributeBuffer(DBCHANDLE queue) : queue_(queue) { text_.reserve(256); }
    void Append(std::string_view piece) {
        text_.append(piece);
        Check();
    }
    // A value holding a separator is braced, so that it stays one value.
    void Value(std::string_view value) {
        ks::attr::AppendText(text_, value);
        Check();
    }
    void Pair(std::string_view key, std::string_view value) {
        Append(";");
        Append(key);
        Append("=");
        Value(value);
    }
    bool fits() const { return fits_; }
    std::string Take() { return std::move(text_); }

  private:
    void Check() {
        if (fits_ && text_.size() >= static_cast<std::size_t>(kOpenAttributesMax)) {
            fits_ = false;
            ks::dbc::RegisterTruncation(queue_);
        }
    }

    DBCHANDLE queue_;
    std::string text_;
    bool fits_ = true;
};

// A catalog is protected when it refuses a mode that no grant can name;
// an unprotected catalog allows every mode.
bool IsProtected(DBCHANDLE queue, DBCHANDLE catalog) {
    return DSVerifyTableModeS(queue, catalog, "", 0, "", 0, "", 0, "-", DBC_NTS) == 0;
}

int Verify(DBCHANDLE queue, DBCHANDLE catalog, const SQL_SESSION_CONTEXT_S& session,
           const KSTCHAR_T* schema, const KSTCHAR_T* name, const KSTCHAR_T* mode) {
    return DSVerifyTableModeS(queue, catalog, schema, DBC_NTS, name != nullptr ? name : "", DBC_NTS,
                              session.user != nullptr ? session.user : "", DBC_NTS,
                              mode != nullptr ? mode : "", DBC_NTS);
}

// 1 when the session's user may open the table in its mode. A table of
// another catalog is checked there; when the session's own catalog is
// protected, the other one must be protected too and the user needs the
// right in the session's catalog as well, so that a qualifier never lifts
// the protection.
int VerifyTableMode(DBCHANDLE queue, const SQLEXECUNIT_S& unit, const SQL_BASE_TABLE_S& table) {
    const SQL_SESSION_CONTEXT_S& session = *unit.session_context;
    const PDSTABLE_S definition = table.table;
    auto verify = [&](DBCHANDLE catalog) {
        return Verify(queue, catalog, session, definition->schema, definition->name, table.mode);
    };
    if (!Given(table.catalog)) {
        return verify(session.default_catalog);
    }
    const bool guarded = IsProtected(queue, session.default_catalog);
    if (guarded && verify(session.default_catalog) == 0) {
        return 0;
    }
    DBCHANDLE location = DSConnectS(queue, nullptr, 0, nullptr, 0);
    if (location == nullptr) {
        return 0;
    }
    int allowed = 0;
    if (DBCHANDLE catalog = DSOpenCatalogS(queue, location, table.catalog, DBC_NTS)) {
        allowed = (!guarded || IsProtected(queue, catalog)) ? verify(catalog) : 0;
        DSCloseCatalogS(queue, catalog);
    }
    DSDisconnectS(queue, location);
    return allowed;
}

DBCEXECINTPTR* HandleCell(DBCHANDLE queue, const SQLEXECUNIT_S& unit, DBCLEN offset) {
    return static_cast<DBCEXECINTPTR*>(DBCGetDataAddressS(queue, unit.hrununit, offset));
}

void Unlist(KSLIST list, DBCHANDLE handle) {
    if (list != nullptr && ks_lssetpos(list, KS_LS_ELEMENT, handle) != nullptr) {
        ks_lsdelete(list);
    }
}

// Whether the table has its definition and the user the privilege for
// its open mode; false with the reason in the queue.
bool MayOpen(DBCHANDLE queue, const SQLEXECUNIT_S& unit, const SQL_BASE_TABLE_S& table) {
    const PDSTABLE_S definition = table.table;
    if (definition == nullptr) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "No definition for table  ",
                        table.display_name != nullptr ? table.display_name : "");
        return false;
    }
    if ((Given(definition->schema) || Given(definition->name)) &&
        VerifyTableMode(queue, unit, table) == 0) {
        DBCRegisterMsgS(queue, "42000", 0, DBC_ERROR, "No privilege for table  ",
                        table.display_name != nullptr ? table.display_name : "");
        return false;
    }
    return true;
}

void OpenTable(DBCHANDLE queue, SQLEXECUNIT_S& unit, SQL_BASE_TABLE_S& table) {
    const PDSTABLE_S definition = table.table;
    DBCEXECINTPTR* cell = HandleCell(queue, unit, table.handle);
    if (cell == nullptr) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "No handle cell for table  ",
                        table.display_name != nullptr ? table.display_name : "");
        return;
    }
    if (cell->p != nullptr) {
        DSCloseTableS(queue, cell->p);
        Unlist(unit.table_handle_list, cell->p);
        cell->p = nullptr;
    }
    const std::string attributes = OpenAttributes(queue, *unit.statement_context, table);
    if (DBCGetMsgCodeS(queue) < 0) {
        return;
    }
    EndKeptWritesOn(queue, table);
    cell->p =
        TakeKeptTable(queue, *unit.session_context, *unit.statement_context, table, attributes);
    if (cell->p == nullptr) {
        cell->p = DSOpenTableS(queue, definition, attributes.c_str(), DBC_NTS);
        // Kept after this statement, the handle may learn its keys' stored
        // forms in this one.
        if (cell->p != nullptr && KeptForLaterStatements(*unit.statement_context, table)) {
            DSTableHeldS(cell->p);
        }
    }
    if (cell->p != nullptr) {
        ks_lsinsert(unit.table_handle_list, KS_LS_TAIL, cell->p);
    }
}

}  // namespace

std::string OpenAttributes(DBCHANDLE queue, const SQLSTATEMENT_S& statement,
                           const SQL_BASE_TABLE_S& table) {
    AttributeBuffer buffer(queue);
    buffer.Append("Mode=");
    buffer.Value(table.mode != nullptr ? table.mode : "");
    if (table.table != nullptr && ChecksAttributes(table.table->filetype)) {
        buffer.Pair("CheckAttributes", "Yes");
    }
    const std::pair<const char*, const KSTCHAR_T*> options[] = {
        {"Access", table.access},
        {"Y2KSplit", statement.y2ksplit},
        {"Variables", nullptr},
        {"IsolationLevel", statement.isolation_level},
        {"Timeout", statement.timeout},
        {"RetryTimeout", statement.retry_timeout},
        {"Autocommit", statement.autocommit},
        {"Environment", statement.environment},
    };
    for (const auto& [key, value] : options) {
        if (std::string_view(key) == "Variables") {
            // Always braced: the variables are one value.
            if (Given(statement.variables)) {
                buffer.Append(";Variables={");
                buffer.Append(statement.variables);
                buffer.Append("}");
            }
        } else if (Given(value)) {
            buffer.Pair(key, value);
        }
    }
    if (Given(table.attributes)) {
        buffer.Append(";");
        buffer.Append(table.attributes);
    }
    if (!buffer.fits()) {
        // A cut string could lose an option the table must be opened with.
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR,
                        "The open attributes are too long for table  ",
                        table.display_name != nullptr ? table.display_name : "");
        return {};
    }
    return buffer.Take();
}

namespace {

// A positioned DELETE removes the row of a cursor that was opened for
// reading and updating: the user needs the right to delete as well.
void VerifyPositionedDeletes(DBCHANDLE queue, const SQLEXECUNIT_S& unit) {
    KSLIST plans = unit.statement_context->planlist;
    const int count = plans != nullptr ? ks_lscount(plans) : 0;
    for (int i = 1; i <= count && DBCGetMsgCodeS(queue) >= 0; ++i) {
        auto* plan = static_cast<const SQL_ACCESS_PLAN_S*>(ks_lssetpos(plans, KS_LS_NUMBER, &i));
        if (plan == nullptr || plan->type != SQL_PLAN_DELETE ||
            plan->data.delete_.cursorname == nullptr) {
            continue;
        }
        const KSTCHAR_T* name = plan->data.delete_.tablename;
        if (Verify(queue, unit.session_context->default_catalog, *unit.session_context, "", name,
                   "Delete") == 0) {
            DBCRegisterMsgS(queue, "42000", 0, DBC_ERROR, "No privilege for table  ",
                            name != nullptr ? name : "");
        }
    }
}

// Calls `visit` for every table of the statement's list that has a handle
// cell (a definition without one is kept, not opened) and belongs to
// statement `number` of the request (0: to any), in list order, while the
// queue holds no error.
template <typename Visit>
void ForEachOpened(DBCHANDLE queue, const SQLEXECUNIT_S& unit, int number, Visit visit) {
    KSLIST tables = unit.statement_context->tablelist;
    const int count = tables != nullptr ? ks_lscount(tables) : 0;
    for (int i = 1; i <= count && DBCGetMsgCodeS(queue) >= 0; ++i) {
        auto* table = static_cast<SQL_BASE_TABLE_S*>(ks_lssetpos(tables, KS_LS_NUMBER, &i));
        if (table != nullptr && table->handle >= 0 && (number == 0 || table->statement == number)) {
            visit(*table);
        }
    }
}

}  // namespace

DBCRETURN VerifyTables(DBCHANDLE queue, SQLEXECUNIT_S& unit) {
    VerifyPositionedDeletes(queue, unit);
    ForEachOpened(queue, unit, 0,
                  [&](const SQL_BASE_TABLE_S& table) { MayOpen(queue, unit, table); });
    return DBCGetMsgCodeS(queue);
}

DBCRETURN OpenTables(DBCHANDLE queue, SQLEXECUNIT_S& unit, int statement) {
    ForEachOpened(queue, unit, statement,
                  [&](SQL_BASE_TABLE_S& table) { OpenTable(queue, unit, table); });
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::sql
