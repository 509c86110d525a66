// The embedded-SQL run time's settings, read once per process from their registry key.
#include "runtime/esql/process/settings.h"

#include <iterator>

#include "lib/base/registry/registry.h"

namespace ks::esql {

namespace {

namespace rows = settingrows;
using E = EsqlSettings;

// A row the run time reads, with the member that holds its value.
struct EsqlSetting {
    const rows::SettingRow* row;
    // Exactly one of the two member pointers is set; the other is null and tells the reader which
    // kind of value the row takes.
    std::uint32_t EsqlSettings::*number;
    std::string EsqlSettings::*text;
};

constexpr EsqlSetting EsqlNumber(const rows::SettingRow& row, std::uint32_t EsqlSettings::*member) {
    return {&row, member, nullptr};
}
constexpr EsqlSetting EsqlText(const rows::SettingRow& row, std::string EsqlSettings::*member) {
    return {&row, nullptr, member};
}

// The entries must stand in the order of rows::kRows. One that is missing, moved or of the wrong
// kind stops the build at the static_assert below.
constexpr EsqlSetting kEsqlSettings[] = {
    EsqlNumber(rows::kAccessMode, &E::access_mode),
    EsqlNumber(rows::kAutocommit, &E::autocommit),
    EsqlNumber(rows::kConcurrency, &E::concurrency),
    EsqlNumber(rows::kConnectionTimeout, &E::connection_timeout),
    EsqlNumber(rows::kCursorScrollable, &E::cursor_scrollable),
    EsqlNumber(rows::kCursorSensitivity, &E::cursor_sensitivity),
    EsqlNumber(rows::kCursorType, &E::cursor_type),
    EsqlNumber(rows::kDriverCompletion, &E::driver_completion),
    EsqlNumber(rows::kFetchScroll, &E::fetch_scroll),
    EsqlNumber(rows::kKeysetSize, &E::keyset_size),
    EsqlNumber(rows::kLoginTimeout, &E::login_timeout),
    EsqlNumber(rows::kOdbcCursors, &E::odbc_cursors),
    EsqlNumber(rows::kPacketSize, &E::packet_size),
    EsqlNumber(rows::kQueryTimeout, &E::query_timeout),
    EsqlNumber(rows::kTrace, &E::trace),
    EsqlText(rows::kTraceFile, &E::tracefile),
    EsqlText(rows::kTranslateLib, &E::translate_lib),
    EsqlNumber(rows::kTranslateOption, &E::translate_option),
    EsqlNumber(rows::kTxnIsolation, &E::txn_isolation),
    EsqlNumber(rows::kVerbose, &E::verbose),
};

// The members are the rows the run time reads, each once, in the rows'
// order, a text member for each text.
constexpr bool EsqlMembersFollowRows() {
    // Counts the entries matched so far and so points at the one the next relevant row must equal.
    std::size_t at = 0;
    for (const rows::SettingRow* row : rows::kRows) {
        if (!rows::Holds(row->programs, rows::Programs::kEsql) || !row->RunTimeReads()) {
            continue;
        }
        // The bound is tested first, so that a row too many ends in false and not in a read past
        // the table.
        if (at == std::size(kEsqlSettings) || kEsqlSettings[at].row != row ||
            row->IsText() != (kEsqlSettings[at].text != nullptr)) {
            return false;
        }
        ++at;
    }
    // Catches entries left over after the last row: all 20 must have been matched.
    return at == std::size(kEsqlSettings);
}
static_assert(EsqlMembersFollowRows());

}  // namespace

EsqlSettings ReadEsqlSettings() {
    EsqlSettings settings;
    auto store = reg::ActiveStore();
    constexpr auto kHive = reg::Hive::kLocalMachine;
    // Without the key the defaults stand, and no value is asked for.
    if (!store->KeyExists(kHive, kEsqlSettingsKey).ok()) {
        return settings;
    }
    for (const EsqlSetting& setting : kEsqlSettings) {
        auto value = store->QueryValue(kHive, kEsqlSettingsKey, setting.row->name);
        if (!value.ok()) {
            continue;
        }
        // The registry type must fit the kind of member: a string stored under a number's name is
        // passed over and the default stays. A DWORD of 0 is a value like any other and replaces
        // the default.
        if (setting.number && value.value.type == reg::kRegDword) {
            if (auto number = value.value.AsDword()) {
                settings.*setting.number = *number;
            }
        } else if (setting.text && value.value.type == reg::kRegSz) {
            std::string text = value.value.AsString().value_or("");
            // An empty string counts as not set, so the member keeps what it had.
            if (!text.empty()) {
                settings.*setting.text = std::move(text);
            }
        }
    }
    return settings;
}

}  // namespace ks::esql
