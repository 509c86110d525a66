// A catalog whose system tables hold arbitrary records: the rows of one
// table's definition in SYSTABLES, SYSCOLUMNS and SYSINDEXES are made of the
// input (their TABLE_NAME set so that the load finds them), and the
// definition is loaded, its file opened and the definition deleted. The first
// bytes of the input are the catalog's attribute string, up to a byte 0.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "lib/datasrc/catalog/dscatalog.h"
#include "lib/datasrc/catalog/rows/catalogdata.h"
#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/tabledata.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

constexpr const char* kCatalog = "Qualifier=/fuzzcatalog;FileType=Temp;Layout=Version3";
constexpr const char* kSystemTables[] = {"SYSTABLES", "SYSCOLUMNS", "SYSINDEXES"};

// Inserts `bytes` as a record of the system table, its TABLE_NAME "T".
void Insert(DBCHANDLE queue, const CATALOGDATA& catalog, const char* name, std::string_view bytes) {
    PDSTABLE_S table = ks::catalog::GetCatalogTable(catalog, name);
    DBCHANDLE handle = DSOpenTableS(queue, table, "Mode=Insert", DBC_NTS);
    if (handle == nullptr) {
        return;
    }
    auto& data = *static_cast<PTABLEDATA>(handle);
    std::memcpy(data.record.data(), bytes.data(), std::min(bytes.size(), data.record.size()));
    DBCVALUE value{};
    value.type = DBC_VALUE_CHAR;
    value.data.string = {1, const_cast<char*>("T")};
    DSPutDataS(queue, handle, DSGetColumnByNameS(queue, table, "TABLE_NAME", DBC_NTS)->sequence,
               &value, 1);
    DSInsertS(queue, handle);
    DSCloseTableS(queue, handle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t end = std::min(input.find('\0'), input.size());
    const std::string attributes(input.substr(0, std::min<std::size_t>(end, 2000)));
    input.remove_prefix(std::min(end + 1, input.size()));

    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    // The attribute string alone: the catalog it describes, never opened.
    if (auto described = ks::catalog::GetCatalogData(queue, attributes.c_str(), DBC_NTS, false)) {
        ks::catalog::SetMode(*described, "Select");
    }
    DBCFreeMsgsS(queue);

    DSCreateCatalogLocalS(queue, kCatalog, DBC_NTS);
    DBCHANDLE catalog = DSOpenCatalogLocalS(queue, kCatalog, DBC_NTS);
    if (catalog != nullptr) {
        const auto& record = *static_cast<const CATALOGDATA*>(catalog);
        // Records of up to 200 bytes, each led by the byte that picks its table.
        while (!input.empty()) {
            const char* table = kSystemTables[static_cast<std::uint8_t>(input[0]) % 3];
            const std::size_t length = std::min<std::size_t>(input.size() - 1, 200);
            Insert(queue, record, table, input.substr(1, length));
            input.remove_prefix(1 + length);
        }
        char options[200];
        PDSTABLE_S table = DSLoadTableDefinitionLocalS(queue, catalog, nullptr, 0, "T", 1, options,
                                                       sizeof options);
        if (table != nullptr) {
            if (DBCHANDLE handle = DSOpenTableS(queue, table, "Mode=Select", DBC_NTS)) {
                DSCloseTableS(queue, handle);
            }
            DSFreeTableS(queue, table);
        }
        DSDropTableDefinitionLocalS(queue, catalog, nullptr, 0, "T", 1);
        DSCloseCatalogLocalS(queue, catalog);
    }
    DSDropCatalogLocalS(queue, kCatalog, DBC_NTS);
    DBCDestroyMsgQueueS(queue);
    return 0;
}
