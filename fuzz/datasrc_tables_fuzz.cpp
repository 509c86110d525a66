// Table attributes from a catalog as arbitrary text: the keys read from
// them, their columns and their text written back; file and table names
// made from arbitrary names never hold a path separator.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "lib/datasrc/tables/dsnames.h"
#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    PDSTABLE_S table = DSAllocTableS(queue);
    if (table == nullptr) {
        DBCDestroyMsgQueueS(queue);
        return 0;
    }
    // Columns of every length at every offset below 16, so components find chains.
    for (int i = 0; i < 24; ++i) {
        PDSCOLUMN_S column = DSAllocColumnS(queue, table->heap);
        std::string name = "C" + std::to_string(i);
        column->name = DBCStrAllocS(queue, table->heap, name.c_str(), DBC_NTS);
        column->offset = i % 8 * 2;
        column->length = 1 + i % 5;
        DSInsertColumnS(queue, table, i + 1, column);
    }
    std::string attributes = text.substr(0, 4000);
    table->attributes = DBCStrAllocS(queue, table->heap, attributes.c_str(), DBC_NTS);
    DSSetTableKeysS(queue, table);
    char keys[8192];
    DSGetKeyAttributesS(queue, table, keys, sizeof keys);
    PDSTABLE_S copy = DSCopyTableS(queue, table);
    DSFreeTableS(queue, copy);
    DSFreeTableS(queue, table);

    char file[600];
    std::string name = text.substr(0, 300);
    if (DSFileNameFromTableS(queue, "", 0, "", 0, name.data(), static_cast<DBCLEN>(name.size()), 1,
                             file, sizeof file) >= 0) {
        std::string_view made(file);
        bool only_dots = !made.empty() && made.find_first_not_of('.') == std::string_view::npos;
        if (made.find_first_of("/\\") != std::string_view::npos || only_dots) {
            std::abort();
        }
    }
    char table_name[300];
    DSTableFromFileNameS(queue, name.data(), static_cast<DBCLEN>(name.size()), 1, table_name,
                         sizeof table_name);
    DBCDestroyMsgQueueS(queue);
    return 0;
}
