#include "tools/config/optionpages.h"

#include <algorithm>

namespace ks::config {

namespace {

using Choices = std::vector<Choice>;

const Choices kAccessMode = {{"Read/Write", 0}, {"Read Only", 1}};
const Choices kOnOff = {{"On", 1}, {"Off", 0}};
const Choices kOffOn = {{"Off", 0}, {"On", 1}};
const Choices kYesNo = {{"Yes", 1}, {"No", 0}};
const Choices kNoYes = {{"No", 0}, {"Yes", 1}};
const Choices kConcurrency = {{"Read Only", 1}, {"Lock", 2}, {"Row Version Comparison", 3}, {"Value Comparison", 4}};
const Choices kSensitivity = {{"Unspecified", 0}, {"Insensitive", 1}, {"Sensitive", 2}};
const Choices kCursorType = {{"Forward Only", 0}, {"Static", 3}, {"Keyset Driven", 1}, {"Dynamic", 2}};
const Choices kIsolation = {{"Default", 0}, {"Read Uncommitted", 1}, {"Read Committed", 2},
                            {"Repeatable Read", 4}, {"Serializable", 8}};
const Choices kVerbose = {{"Off", 0}, {"Errors only", 2}, {"All Messages", 1}};

OptionRow Pick(std::string_view label, std::string_view name, const Choices& choices) {
    return {label, name, Editor::kChoice, choices};
}
OptionRow Number(std::string_view label, std::string_view name) { return {label, name, Editor::kNumber, {}}; }

// The rows both programs' ODBC pages share, up to "Cursor Sensitivity".
std::vector<OptionRow> OdbcHead() {
    return {Pick("Access Mode", "SQL_ATTR_ACCESS_MODE", kAccessMode),
            Pick("Autocommit", "SQL_ATTR_AUTOCOMMIT", kOnOff),
            Pick("Cursor Concurrency", "SQL_ATTR_CONCURRENCY", kConcurrency),
            Number("Connection Timeout", "SQL_ATTR_CONNECTION_TIMEOUT")};
}

// From "Packet Size" to the end, which both pages share.
std::vector<OptionRow> OdbcTail() {
    return {Number("Packet Size", "SQL_ATTR_PACKET_SIZE"),
            Number("Query Timeout", "SQL_ATTR_QUERY_TIMEOUT"),
            Pick("Trace", "SQL_ATTR_TRACE", kOffOn),
            {"Trace File", "SQL_ATTR_TRACEFILE", Editor::kFileName, {}},
            {"Translator", "TLM_TRANSLATOR", Editor::kReadOnly, {}},
            {"Translate Library", "SQL_ATTR_TRANSLATE_LIB", Editor::kTranslator, {}},
            Number("Translate Option", "SQL_ATTR_TRANSLATE_OPTION"),
            Pick("Transaction Isolation", "SQL_ATTR_TXN_ISOLATION", kIsolation)};
}

std::vector<OptionRow> Joined(std::vector<OptionRow> head, const std::vector<OptionRow>& middle,
                              const std::vector<OptionRow>& tail) {
    head.insert(head.end(), middle.begin(), middle.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

}  // namespace

std::vector<std::string_view> OptionPage::names() const {
    std::vector<std::string_view> all;
    for (const OptionRow& row : rows) {
        all.push_back(row.name);
    }
    return all;
}

std::string ValueText(const OptionRow& row, const settings::SettingTable& table) {
    switch (row.editor) {
        case Editor::kChoice: {
            const std::int32_t value = table.Number(row.name);
            auto found = std::find_if(row.choices.begin(), row.choices.end(),
                                      [value](const Choice& choice) { return choice.value == value; });
            return found == row.choices.end() ? "<undefined>" : std::string(found->text);
        }
        case Editor::kNumber:
            return std::to_string(static_cast<std::uint32_t>(table.Number(row.name)));
        default:
            return table.Text(row.name);
    }
}

std::uint32_t UnsignedNumber(std::string_view text) {
    std::uint64_t number = 0;
    if (text.empty() || text.size() > 10) {
        return 0;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return 0;
        }
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return number > 0xFFFFFFFFull ? 0 : static_cast<std::uint32_t>(number);
}

const std::vector<OptionPage>& HandlerOptionPages() {
    static const std::vector<OptionPage> pages = {
        {"ODBC Options", 12000, PopupSet::kOdbc,
         Joined(OdbcHead(),
                {Pick("Cursor Sensitivity", "SQL_ATTR_CURSOR_SENSITIVITY", kSensitivity),
                 Pick("Cursor Type", "SQL_ATTR_CURSOR_TYPE", kCursorType),
                 Number("Keyset Size", "SQL_ATTR_KEYSET_SIZE"), Number("Lock Timeout", "TLM_LOCK_TIMEOUT"),
                 Number("Login Timeout", "SQL_ATTR_LOGIN_TIMEOUT"),
                 Pick("Metadata Id", "SQL_ATTR_METADATA_ID", kYesNo)},
                OdbcTail())},
        {"Other Options", 13000, PopupSet::kHandlerOther,
         {{"Data Definition Directory", "TLM_DATA_DEFINITIONS", Editor::kText, {}},
          Pick("Temporary Files", "TLM_TEMPORARY_FILES", {{"Memory", 0}, {"Disk", 1}}),
          Pick("Verbose", "TLM_VERBOSE", kVerbose), Pick("Write Error Log", "TLM_WRITE_ERROR_LOG", kNoYes),
          {"Error Log File", "TLM_ERROR_LOG_FILE", Editor::kFileName, {}}}},
    };
    return pages;
}

const std::vector<OptionPage>& EsqlOptionPages() {
    static const std::vector<OptionPage> pages = {
        {"ODBC Options", 15000, PopupSet::kOdbc,
         Joined(OdbcHead(),
                {Pick("Cursor Scrollable", "SQL_ATTR_CURSOR_SCROLLABLE", {{"Non-Scrollable", 0}, {"Scrollable", 1}}),
                 Pick("Cursor Sensitivity", "SQL_ATTR_CURSOR_SENSITIVITY", kSensitivity),
                 Pick("Cursor Type", "SQL_ATTR_CURSOR_TYPE", kCursorType),
                 Pick("Driver Completion", "TLM_DRIVER_COMPLETION",
                      {{"Prompt always", 2}, {"Complete", 1}, {"Complete Required", 3}, {"No Prompt", 0}}),
                 Pick("Fetch Scroll", "TLM_FETCH_SCROLL", kOffOn), Number("Keyset Size", "SQL_ATTR_KEYSET_SIZE"),
                 Number("Login Timeout", "SQL_ATTR_LOGIN_TIMEOUT"),
                 Pick("ODBC Cursors", "SQL_ATTR_ODBC_CURSORS",
                      {{"Use ODBC if needed", 0}, {"Use always ODBC", 1}, {"Use Driver", 2}})},
                OdbcTail())},
        {"Other Options", 15001, PopupSet::kEsqlOther, {Pick("Verbose", "TLM_VERBOSE", kVerbose)}},
    };
    return pages;
}

}  // namespace ks::config
