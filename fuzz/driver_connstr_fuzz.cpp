// Arbitrary connection strings through the driver's parser: the settings,
// the logon attribute string and the completed string built from them. A
// completed string, read again, gives the same settings, and a completed
// string cut to a small buffer stays inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "brisant/driver/connect/connsettings.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// No data source section is found: the strings alone decide.
struct NoDataSources {
    NoDataSources() {
        setenv("ODBCSYSINI", "/nonexistent", 1);
        setenv("ODBCINI", "/nonexistent/odbc.ini", 1);
    }
};
const NoDataSources no_data_sources;

// The fields a completed string carries.
void RequireSameCompleted(const ks::driver::DRVCONNSETTINGS& a,
                          const ks::driver::DRVCONNSETTINGS& b) {
    Require(a.data_source_name == b.data_source_name);
    Require(a.location == b.location);
    Require(a.qualifier == b.qualifier);
    Require(a.layout_file == b.layout_file);
    Require(!a.layout_file.empty() || a.layout == b.layout);
    Require(a.file_type == b.file_type);
    Require(a.protected_catalog == b.protected_catalog);
    Require((a.suppress_logon_dialog == "Yes") == (b.suppress_logon_dialog == "Yes"));
    Require(a.y2k_split == b.y2k_split);
    Require(a.nullable == b.nullable);
    Require(a.variables == b.variables);
    Require(a.environment == b.environment);
    Require(a.prompt_environment == b.prompt_environment);
    Require(a.compliant_sql == b.compliant_sql);
    Require(a.user_id == b.user_id);
    Require(a.user_id.empty() || a.password == b.password);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte sizes the application's buffer for the completed string.
    const auto out_size = static_cast<SQLSMALLINT>(data[0]);
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    Require(queue != nullptr);
    ks::driver::DRVCONNSETTINGS settings;
    if (ks::driver::ParseConnectString(queue, settings, text) >= 0 &&
        ks::driver::BuildLogonAttributes(queue, settings) >= 0) {
        Require(settings.logon_attributes.size() < ks::driver::kConnectStringCapacity);
        std::vector<SQLCHAR> out(static_cast<std::size_t>(out_size) + 1, 0xA5);
        SQLSMALLINT length = -1;
        ks::driver::BuildOutConnectString(queue, settings, out.data(), out_size, &length);
        Require(out.back() == 0xA5);
        Require(length >= 0);

        std::string completed(0x8000, '\0');
        DBCFreeMsgsS(queue);
        if (ks::driver::BuildOutConnectString(queue, settings,
                                              reinterpret_cast<SQLCHAR*>(completed.data()),
                                              static_cast<SQLSMALLINT>(0x7FFF), &length) == 0) {
            completed.resize(static_cast<std::size_t>(length));
            ks::driver::DRVCONNSETTINGS again;
            Require(ks::driver::ParseConnectString(queue, again, completed) >= 0);
            RequireSameCompleted(settings, again);
        }
    }
    DBCDestroyMsgQueueS(queue);
    return 0;
}
