// Columns declared NOT NULL refuse NULL; a column whose field holds no NULL
// takes its empty value with a warning.
#include "lib/sql/execution/notnull.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "lib/base/containers/list.h"
#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/tables/dsnullfield.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::sql::execution {
namespace {

constexpr const char* kEmptyForNullState = "01000";
constexpr std::string_view kEmptyForNullText =
    "NULL stored as the empty value of a column that holds no NULL: ";

bool RelativeKey(const DSCOLUMN_S& column) {
    return column.offset == DS_RELATIVE_KEY_OFFSET;
}

// Declared NOT NULL by its own definition; a column that takes its
// nullability from the catalog's default, or that was declared nullable
// but holds no NULL, is not refused.
bool DeclaredNotNull(const DSCOLUMN_S* column) {
    return column != nullptr && column->nullable == 0 && column->nulldefault == 0 &&
           column->emptyfornull == 0 && !RelativeKey(*column);
}

bool RefuseNull(DBCHANDLE queue, const DSCOLUMN_S* column) {
    DBCRegisterMsgS(queue, "23000", 0, DBC_ERROR, "NULL in a column declared NOT NULL: ",
                    column->name != nullptr ? column->name : "");
    return false;
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Whether the queue already holds the warning `text` (one per column and
// statement, however many rows take it).
bool AlreadyWarned(DBCHANDLE queue, std::string_view text) {
    const auto* messages = static_cast<const tagMSGQUEUE*>(queue);
    if (messages == nullptr || messages->errors == nullptr) {
        return false;
    }
    const int count = ks_lscount(messages->errors);
    for (int i = 1; i <= count; ++i) {
        const auto* record =
            static_cast<const SQLERR*>(ks_lssetpos(messages->errors, KS_LS_NUMBER, &i));
        if (record != nullptr && record->code == DBC_SUCCESS_WITH_INFO && record->unicode == 0 &&
            std::strcmp(record->state, kEmptyForNullState) == 0 && record->errmsg != nullptr &&
            EndsWith(record->errmsg, text)) {
            return true;
        }
    }
    return false;
}

void WarnEmptyForNull(DBCHANDLE queue, const DSCOLUMN_S& column) {
    const std::string_view name = column.name != nullptr ? column.name : "";
    std::string text(kEmptyForNullText);
    text += name;
    if (!AlreadyWarned(queue, text)) {
        DBCRegisterMsgS(queue, kEmptyForNullState, 0, DBC_SUCCESS_WITH_INFO, text.c_str());
    }
}

}  // namespace

bool PutColumnValue(DBCHANDLE queue, DBCHANDLE table, const DSTABLE_S* definition, int icolumn,
                    const DBCVALUE& value, bool omitted) {
    const DSCOLUMN_S* column = definition != nullptr ? DSColumnAt(definition, icolumn) : nullptr;
    if (value.type == DBC_VALUE_NULL && column != nullptr) {
        if (DeclaredNotNull(column)) {
            return RefuseNull(queue, column);
        }
        // A statement that already failed stores nothing to warn of.
        if (!omitted && !RelativeKey(*column) && !DSColumnHoldsNull(*column) &&
            DBCGetMsgCodeS(queue) != DBC_ERROR) {
            WarnEmptyForNull(queue, *column);
        }
    }
    return DSPutDataS(queue, table, icolumn, &value, 1) >= 0;
}

bool TakesEveryNull(DBCHANDLE queue, const DSTABLE_S* definition,
                    const std::vector<const DMINSERTVALUE_S*>& values, const DBCVALUE* image) {
    for (std::size_t i = 0; definition != nullptr && i < values.size(); ++i) {
        const DSCOLUMN_S* column = DSColumnAt(definition, values[i]->icolumn);
        if (image[i + 1].type == DBC_VALUE_NULL && DeclaredNotNull(column)) {
            return RefuseNull(queue, column);
        }
    }
    return true;
}

bool CoversNotNullColumns(DBCHANDLE queue, const DSTABLE_S* definition,
                          const std::vector<const DMINSERTVALUE_S*>& values) {
    for (int i = 1; definition != nullptr && i <= definition->columns; ++i) {
        const DSCOLUMN_S* column = DSColumnAt(definition, i);
        const bool given = std::any_of(values.begin(), values.end(),
                                       [&](const DMINSERTVALUE_S* v) { return v->icolumn == i; });
        if (!given && DeclaredNotNull(column)) {
            return RefuseNull(queue, column);
        }
    }
    return true;
}

}  // namespace ks::sql::execution
