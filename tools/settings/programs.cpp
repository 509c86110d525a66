#include "tools/settings/programs.h"

#include <algorithm>

#include "tools/settings/typemapping.h"

namespace ks::settings {

namespace {

using Names = std::vector<std::string_view>;

// The file handler's ODBC options in registry and export order.
const Names kHandlerOdbc = {
    "SQL_ATTR_ACCESS_MODE",     "SQL_ATTR_AUTOCOMMIT",    "SQL_ATTR_CONCURRENCY",
    "SQL_ATTR_CONNECTION_TIMEOUT", "SQL_ATTR_CURSOR_SENSITIVITY", "SQL_ATTR_CURSOR_TYPE",
    "SQL_ATTR_KEYSET_SIZE",     "TLM_LOCK_TIMEOUT",       "SQL_ATTR_LOGIN_TIMEOUT",
    "SQL_ATTR_METADATA_ID",     "SQL_ATTR_PACKET_SIZE",   "SQL_ATTR_QUERY_TIMEOUT",
    "SQL_ATTR_TRACE",           "SQL_ATTR_TRACEFILE",     "SQL_ATTR_TRANSLATE_LIB",
    "SQL_ATTR_TRANSLATE_OPTION", "TLM_TRANSLATOR",        "SQL_ATTR_TXN_ISOLATION",
};

const Names kHandlerOther = {"TLM_DATA_DEFINITIONS", "TLM_TEMPORARY_FILES", "TLM_VERBOSE",
                             "TLM_WRITE_ERROR_LOG", "TLM_ERROR_LOG_FILE"};

// The embedded-SQL run time's ODBC options in registry and export order.
const Names kEsqlOdbc = {
    "SQL_ATTR_ACCESS_MODE",     "SQL_ATTR_AUTOCOMMIT",        "SQL_ATTR_CONCURRENCY",
    "SQL_ATTR_CONNECTION_TIMEOUT", "SQL_ATTR_CURSOR_SCROLLABLE", "SQL_ATTR_CURSOR_SENSITIVITY",
    "SQL_ATTR_CURSOR_TYPE",     "TLM_DRIVER_COMPLETION",      "TLM_FETCH_SCROLL",
    "SQL_ATTR_KEYSET_SIZE",     "SQL_ATTR_LOGIN_TIMEOUT",     "SQL_ATTR_ODBC_CURSORS",
    "SQL_ATTR_PACKET_SIZE",     "SQL_ATTR_QUERY_TIMEOUT",     "SQL_ATTR_TRACE",
    "SQL_ATTR_TRACEFILE",       "SQL_ATTR_TRANSLATE_LIB",     "SQL_ATTR_TRANSLATE_OPTION",
    "TLM_TRANSLATOR",           "SQL_ATTR_TXN_ISOLATION",
};

const Names kEsqlOther = {"TLM_VERBOSE"};

// The export and import choices the configuration programs keep.
const Names kHandlerChoices = {
    "TLM_EXPORT_MF_OPTIONS", "TLM_EXPORT_ODBC_OPTIONS", "TLM_EXPORT_OTHER_OPTIONS", "TLM_EXPORT_FILE",
    "TLM_IMPORT_MF_OPTIONS", "TLM_IMPORT_ODBC_OPTIONS", "TLM_IMPORT_OTHER_OPTIONS", "TLM_IMPORT_FILE",
};

Names Joined(std::initializer_list<const Names*> lists) {
    Names joined;
    for (const Names* list : lists) {
        joined.insert(joined.end(), list->begin(), list->end());
    }
    return joined;
}

Names Without(const Names& names, const Names& left_out) {
    Names kept;
    std::copy_if(names.begin(), names.end(), std::back_inserter(kept), [&](std::string_view name) {
        return std::find(left_out.begin(), left_out.end(), name) == left_out.end();
    });
    return kept;
}

Names MicroFocusNames() {
    std::span<const std::string_view> names = MicroFocusValueNames();
    return Names(names.begin(), names.end());
}

Program MakeHandlerConfiguration() {
    const Names split_year = {"TLM_SPLIT_YEAR"};
    Program program;
    program.keys = {
        {kHandlerKey, Joined({&kHandlerChoices, &split_year, &kHandlerOdbc, &kHandlerOther})},
        {kMicroFocusKey, MicroFocusNames()},
    };
    program.written = {
        {kOdbcSection, Item::kOdbc, kHandlerOdbc},
        {kOtherSection, Item::kOther, kHandlerOther},
        {kMicroFocusSection, Item::kMicroFocus, MicroFocusNames()},
        {kRuntimeSection, Item::kMicroFocus, split_year},
    };
    program.read = program.written;
    return program;
}

Program MakeEsqlConfiguration() {
    const Names choices = Without(kHandlerChoices, {"TLM_EXPORT_MF_OPTIONS", "TLM_IMPORT_MF_OPTIONS"});
    Program program;
    program.keys = {{kEsqlKey, Joined({&choices, &kEsqlOdbc, &kEsqlOther})}};
    program.written = {
        {kOdbcSection, Item::kOdbc, kEsqlOdbc},
        {kOtherSection, Item::kOther, kEsqlOther},
    };
    program.read = program.written;
    return program;
}

// The distribution tool's file-handler table lacks the lock time-out, the
// error log and the split year, and takes the translator last.
Program MakeSetupHandlerSettings() {
    const Names translator = {"TLM_TRANSLATOR"};
    const Names without = Without(kHandlerOdbc, {"TLM_LOCK_TIMEOUT", "TLM_TRANSLATOR"});
    const Names odbc = Joined({&without, &translator});
    const Names other_read = {"TLM_DATA_DEFINITIONS", "TLM_VERBOSE"};
    const Names other_key = {"TLM_DATA_DEFINITIONS", "TLM_TEMPORARY_FILES", "TLM_VERBOSE"};
    const Names micro_focus =
        Without(MicroFocusNames(), {"SQL_DATE_FORMAT", "SQL_TIME_FORMAT", "SQL_TIMESTAMP_FORMAT"});
    Program program;
    program.keys = {{kHandlerKey, Joined({&odbc, &other_key})}, {kMicroFocusKey, micro_focus}};
    program.read = {
        {kOdbcSection, Item::kOdbc, odbc},
        {kOtherSection, Item::kOther, other_read},
        {kMicroFocusSection, Item::kMicroFocus, micro_focus},
    };
    return program;
}

Program MakeSetupEsqlSettings() {
    Program program = MakeEsqlConfiguration();
    program.keys = {{kEsqlKey, Joined({&kEsqlOdbc, &kEsqlOther})}};
    program.read = program.written;
    program.written.clear();
    return program;
}

}  // namespace

std::vector<std::string_view> Program::Names() const {
    std::vector<std::string_view> names;
    auto add = [&names](const std::vector<std::string_view>& more) {
        for (std::string_view name : more) {
            if (std::find(names.begin(), names.end(), name) == names.end()) {
                names.push_back(name);
            }
        }
    };
    for (const RegistryKey& key : keys) {
        add(key.names);
    }
    for (const Section& section : written) {
        add(section.keys);
    }
    for (const Section& section : read) {
        add(section.keys);
    }
    return names;
}

const Program& HandlerConfiguration() {
    static const Program program = MakeHandlerConfiguration();
    return program;
}

const Program& EsqlConfiguration() {
    static const Program program = MakeEsqlConfiguration();
    return program;
}

const Program& SetupHandlerSettings() {
    static const Program program = MakeSetupHandlerSettings();
    return program;
}

const Program& SetupEsqlSettings() {
    static const Program program = MakeSetupEsqlSettings();
    return program;
}

}  // namespace ks::settings
