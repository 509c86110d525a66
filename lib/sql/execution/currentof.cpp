// Finding the table a positioned DELETE or UPDATE changes.
#include "lib/sql/execution/currentof.h"

#include "lib/base/containers/list.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::sql::execution {
namespace {

// Resolves a cursor name to the handle of the table that cursor has open. The search runs over the
// execution units of the caller's session, then the cursor's current result must have a fetched
// row, a FOR UPDATE plan and the expected table before the handle is read from the owner's run
// unit. A failed check goes through Refuse, whose null result lets the caller report and return in
// one statement.
DBCHANDLE Refuse(DBCHANDLE queue, const char* state, const char* text, const char* name = "") {
    DBCRegisterMsgS(queue, state, 0, DBC_ERROR, text, name);
    return nullptr;
}

// Null matches nothing, not even another null, so a statement without a cursor name is never
// found.
bool Same(const KSTCHAR_T* left, const KSTCHAR_T* right) {
    return left != nullptr && right != nullptr && DBCStrCmpS(left, DBC_NTS, right, DBC_NTS) == 0;
}

const SQLEXECUNIT_S* FindCursor(const SQL_SESSION_CONTEXT_S& session, const KSTCHAR_T* cursor) {
    const int count = session.exec_unit_list != nullptr ? ks_lscount(session.exec_unit_list) : 0;
    // List positions run from 1 to count, and the first unit with the name wins.
    for (int i = 1; i <= count; ++i) {
        auto* unit = static_cast<const SQLEXECUNIT_S*>(
            ks_lssetpos(session.exec_unit_list, KS_LS_NUMBER, &i));
        if (unit != nullptr && unit->statement_context != nullptr &&
            Same(unit->statement_context->cursor_name, cursor)) {
            return unit;
        }
    }
    return nullptr;
}

}  // namespace

DBCHANDLE GetCursorTableHandle(DBCHANDLE queue, const SQLEXECUNIT_S& unit, const KSTCHAR_T* cursor,
                               const KSTCHAR_T* table, const DSTABLE_S** definition) {
    const SQLEXECUNIT_S* owner =
        unit.session_context != nullptr ? FindCursor(*unit.session_context, cursor) : nullptr;
    if (owner == nullptr) {
        return Refuse(queue, "34000", "Invalid cursor name  ", cursor != nullptr ? cursor : "");
    }
    const SQLRESULT_S* result = owner->current_result;
    if (result == nullptr || result->state != SQL_RESULT_FETCHED) {
        return Refuse(queue, "24000", "Invalid cursor state");
    }
    if (result->plan == nullptr || result->plan->type != SQL_PLAN_SELECT_FOR_UPDATE) {
        return Refuse(queue, "24000", "Cursor is not updatable");
    }
    const DMQUERYPLAN_S* query = result->plan->data.select.query;
    auto* base =
        query != nullptr && query->tablelist != nullptr
            ? static_cast<const DMBASETABLE_S*>(ks_lssetpos(query->tablelist, KS_LS_FIRST, nullptr))
            : nullptr;
    // The comparison uses the first entry of the table list only.
    if (base == nullptr || !Same(base->name, table)) {
        return Refuse(queue, "42S02", "Table not found  ", table != nullptr ? table : "");
    }
    // Set before the handle is looked up, so it can be filled in although null is returned; the
    // refusals above leave it untouched.
    if (definition != nullptr) {
        *definition = base->table;
    }
    // The handle belongs to the cursor's unit, so the address is taken in owner's run unit, not in
    // that of the changing statement.
    auto* cell =
        static_cast<DBCEXECINTPTR*>(DBCGetDataAddressS(queue, owner->hrununit, base->handle));
    return cell != nullptr ? cell->p : nullptr;
}

}  // namespace ks::sql::execution
