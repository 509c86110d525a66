// Interim: the numeric formats arrive with the COBOL field codecs.
#include "lib/datasrc/fields/fieldnumber.h"

#include "lib/dbc/msgqueue.h"

bool IsNumberFormat(int NativeType) {
    return NativeType >= 10 && NativeType <= 32;
}
void GetNumber(const FIELDSETTINGS&, const COLUMNDATA&, DBCVALUE* Value) {
    Value->type = DBC_VALUE_NULL;
}
void PutNumberLong(DBCHANDLE q, const FIELDSETTINGS&, const COLUMNDATA&, std::int64_t) {
    DBCRegisterMsgS(q, "HY000", 1, DBC_ERROR, "Data type mismatch");
}
void PutNumberDouble(DBCHANDLE q, const FIELDSETTINGS&, const COLUMNDATA&, double) {
    DBCRegisterMsgS(q, "HY000", 1, DBC_ERROR, "Data type mismatch");
}
void PutNumberText(DBCHANDLE q, const FIELDSETTINGS&, const COLUMNDATA&, const KSTCHAR_T*, DBCLEN) {
    DBCRegisterMsgS(q, "HY000", 1, DBC_ERROR, "Data type mismatch");
}
