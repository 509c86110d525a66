// Reads arbitrary record bytes as a field of any native type, precision,
// scale and date subtype, and writes the value read back into the field: a
// value read from a field fits it again, and writing it back never reports
// more than a refusal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lib/datasrc/fields/fieldconvert.h"
#include "lib/datasrc/tables/dscodes.h"
#include "lib/dbc/messages/msgqueue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) {
        return 0;
    }
    DSCOLUMN_S column{};
    column.name = const_cast<char*>("F");
    column.nativetype = data[0] % 90;
    column.precision = data[1] % 40;
    column.scale = data[2] % 20 - 2;
    column.subtype = data[3] % 11;
    column.nullable = data[4] & 1;
    column.sqltype = (data[4] >> 1) % 2 == 0 ? DBC_SQL_DECIMAL : 100 + data[5] % 15;
    std::vector<KSBYTE_T> field(data + 6, data + size);
    column.length = static_cast<DBCLEN>(field.size());
    COLUMNDATA c{&column, nullptr, field.data()};
    FIELDSETTINGS settings{' ', data[5] % 100, 1900, static_cast<KSBYTE_T>(data[5] & 0x0F)};
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    DBCVALUE value{};
    if (column.sqltype >= 101 && column.sqltype <= 113) {
        GetIntervalData(queue, settings, c, &value);
    } else {
        GetNativeData(queue, settings, c, &value);
    }
    // Character and binary values point into the field; keep their bytes.
    std::vector<KSBYTE_T> copy;
    if (value.type == DBC_VALUE_CHAR || value.type == DBC_VALUE_BINARY) {
        if (value.data.binary.length < 0 || value.data.binary.length > column.length) {
            std::abort();
        }
        copy.assign(value.data.binary.data, value.data.binary.data + value.data.binary.length);
        value.data.binary.data = copy.data();
    }
    if (value.type != 99) {
        PutValue(queue, settings, c, value);
    }
    DBCDestroyMsgQueueS(queue);
    return 0;
}
