// SQLGetData: one column of the current row into the buffer the call
// gives. Character and binary values are read in pieces: each call goes on
// where the one before stopped, and the call after the last piece has no
// data.
#include "brisant/driver/fetch/columndata.h"
#include "brisant/driver/fetch/fetch.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::driver {

void GetData(DRVSTMTDATA& statement, SQLUSMALLINT column, SQLSMALLINT c_type, SQLPOINTER target,
             SQLLEN buffer_length, SQLLEN* length_or_indicator) {
    DBCHANDLE queue = statement.queue.get();
    const BNRESULTROW_S* row = statement.current_row;
    if (row == nullptr || statement.state != StatementState::kPositioned) {
        DBCRegisterMsgS(queue, "24000", 0, DBC_ERROR, "Invalid cursor state");
        return;
    }
    const auto number = static_cast<SQLSMALLINT>(column);
    const DRVDESCREC* described = ExistingRecord(*statement.ird, number);
    if (described == nullptr || column > row->values) {
        DBCRegisterMsgS(queue, "07009", 0, DBC_ERROR, "Invalid descriptor number");
        return;
    }
    convert::ColumnTarget into{
        c_type, target, buffer_length, length_or_indicator, length_or_indicator, 0, 0};
    if (c_type == SQL_ARD_TYPE) {
        // The type, precision and scale the column is bound with.
        const DRVDESCREC* bound = ExistingRecord(*statement.ard, number);
        into.c_type = bound != nullptr ? bound->concise_type : SQLSMALLINT{SQL_C_DEFAULT};
        into.precision = bound != nullptr ? bound->precision : SQLSMALLINT{0};
        into.scale = bound != nullptr ? bound->scale : SQLSMALLINT{0};
    }
    if (statement.getdata_column != column) {
        statement.getdata_column = column;
        statement.getdata_pieces = {};
    }
    if (convert::ConvertColumnValue(queue, row->valuearray[column], ColumnShapeOf(*described), into,
                                    &statement.getdata_pieces) == DBC_NO_DATA) {
        DBCRegisterMsgCodeS(queue, DBC_NO_DATA);  // the whole value went before
    }
}

}  // namespace ks::driver
