// The settings of the file handler and the embedded-SQL run time, one row
// each: its name, the programs whose registry key holds it, its section of
// the settings files, what kind of value it is, its keywords with the texts
// the option pages show for them, the defaults of the run times and of the
// configuration tools, and what the distribution tool does with it.
//
// The run times read their settings by these rows; the configuration tools
// build their value pool, key and section lists and option pages from them.
// The defaults of a run time and of the tools differ on purpose for a few
// rows: a run time alone keeps its historical default, while the tools write
// the one their users see in the pages.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ks::settingrows {

inline constexpr std::string_view kHandlerKey = "SOFTWARE\\KESTRUM\\Tallowmere\\FileHandler";
inline constexpr std::string_view kEsqlKey = "SOFTWARE\\KESTRUM\\Tallowmere\\EmbeddedSQL";
// The file handler's type mapping under Micro Focus COBOL.
inline constexpr std::string_view kMicroFocusKey =
    "SOFTWARE\\KESTRUM\\Tallowmere\\FileHandler\\MicroFocus";

// The split year of two-digit years in numeric date fields: kept in the file
// handler's key by its configuration program and read by the database-to-COBOL
// generator. No run time reads it, so it has no row.
inline constexpr std::string_view kSplitYearName = "TLM_SPLIT_YEAR";

// Beside the type mapping in the Micro Focus key, kept by the configuration
// program: whether the file handler simulates the indexes of a table, and
// whether the handler redirector is on (no run time reads the latter).
inline constexpr std::string_view kSimulateIndexesName = "TLM_SIMULATE_INDEXES";
inline constexpr std::string_view kEnableRedirectorName = "TLM_ENABLE_FHREDIR";

// The programs whose key holds a setting.
enum class Programs : unsigned { kHandler = 1, kEsql = 2, kBoth = 3 };

constexpr bool Holds(Programs set, Programs program) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(program)) != 0;
}

// The section of the settings files (and of "sqlrecio.ini") a setting lies in.
enum class Section { kOdbc, kOther };

constexpr std::string_view SectionName(Section section) {
    return section == Section::kOdbc ? "ODBC Options" : "Other Options";
}

// A number; a number also given by keyword; a text; a code-page conversion
// named by its keyword, any other word meaning none.
enum class Kind { kNumber, kKeyword, kText, kConversion };

// What a text names: words of its own, a file, the translation library, or
// the translator's name (taken with the library, never typed).
enum class TextRole { kPlain, kFileName, kTranslateLibrary, kTranslatorName };

// Who reads a setting: the run time and the configuration tools, the run
// time alone, or the tools alone.
enum class Readers { kRunTimeAndTools, kRunTimeOnly, kToolsOnly };

// What the distribution tool does with a file-handler setting: writes it
// into the key and imports it from a settings file, writes it but never
// imports it, or leaves it out. The embedded-SQL key it keeps whole.
enum class SetupUse { kImported, kKeyOnly, kLeftOut };

// One keyword of a setting: its value, the word the run time takes for it
// (empty where it takes none) and the text the option page shows. The page
// shows them in the order of the list.
struct Keyword {
    std::int32_t value;
    std::string_view word;
    std::string_view shown;
};

struct SettingRow {
    std::string_view name;
    std::string_view label{};  // the option page's label; empty where no page shows it
    Programs programs = Programs::kBoth;
    Section section = Section::kOdbc;
    Kind kind = Kind::kNumber;
    TextRole text_role = TextRole::kPlain;
    std::span<const Keyword> keywords{};
    std::int32_t handler_default = 0;  // the file handler's, where no source sets it
    std::int32_t esql_default = 0;     // the embedded-SQL run time's
    std::int32_t tool_default = 0;     // what the tools start from and reset to
    Readers readers = Readers::kRunTimeAndTools;
    SetupUse setup = SetupUse::kImported;

    constexpr bool IsText() const { return kind == Kind::kText; }
    constexpr bool RunTimeReads() const { return readers != Readers::kToolsOnly; }
    constexpr bool ToolsKeep() const { return readers != Readers::kRunTimeOnly; }
    // The run-time default of `program`, one of kHandler and kEsql.
    constexpr std::int32_t RunTimeDefault(Programs program) const {
        return program == Programs::kHandler ? handler_default : esql_default;
    }
};

namespace words {

inline constexpr Keyword kAccessMode[] = {{0, "SQL_MODE_READ_WRITE", "Read/Write"},
                                          {1, "SQL_MODE_READ_ONLY", "Read Only"}};
inline constexpr Keyword kAutocommit[] = {{1, "SQL_AUTOCOMMIT_ON", "On"},
                                          {0, "SQL_AUTOCOMMIT_OFF", "Off"}};
inline constexpr Keyword kConcurrency[] = {{1, "SQL_CONCUR_READ_ONLY", "Read Only"},
                                           {2, "SQL_CONCUR_LOCK", "Lock"},
                                           {3, "SQL_CONCUR_ROWVER", "Row Version Comparison"},
                                           {4, "SQL_CONCUR_VALUES", "Value Comparison"}};
inline constexpr Keyword kScrollable[] = {{0, "", "Non-Scrollable"}, {1, "", "Scrollable"}};
inline constexpr Keyword kSensitivity[] = {{0, "SQL_UNSPECIFIED", "Unspecified"},
                                           {1, "SQL_INSENSITIVE", "Insensitive"},
                                           {2, "SQL_SENSITIVE", "Sensitive"}};
inline constexpr Keyword kCursorType[] = {{0, "SQL_CURSOR_FORWARD_ONLY", "Forward Only"},
                                          {3, "SQL_CURSOR_STATIC", "Static"},
                                          {1, "SQL_CURSOR_KEYSET_DRIVEN", "Keyset Driven"},
                                          {2, "SQL_CURSOR_DYNAMIC", "Dynamic"}};
inline constexpr Keyword kDriverCompletion[] = {{2, "", "Prompt always"},
                                                {1, "", "Complete"},
                                                {3, "", "Complete Required"},
                                                {0, "", "No Prompt"}};
inline constexpr Keyword kOffOn[] = {{0, "", "Off"}, {1, "", "On"}};
inline constexpr Keyword kMetadataId[] = {{1, "SQL_TRUE", "Yes"}, {0, "SQL_FALSE", "No"}};
inline constexpr Keyword kOdbcCursors[] = {
    {0, "", "Use ODBC if needed"}, {1, "", "Use always ODBC"}, {2, "", "Use Driver"}};
inline constexpr Keyword kTrace[] = {{0, "SQL_OPT_TRACE_OFF", "Off"},
                                     {1, "SQL_OPT_TRACE_ON", "On"}};
inline constexpr Keyword kIsolation[] = {{0, "", "Default"},
                                         {1, "SQL_TXN_READ_UNCOMMITTED", "Read Uncommitted"},
                                         {2, "SQL_TXN_READ_COMMITTED", "Read Committed"},
                                         {4, "SQL_TXN_REPEATABLE_READ", "Repeatable Read"},
                                         {8, "SQL_TXN_SERIALIZABLE", "Serializable"}};
inline constexpr Keyword kTemporaryFiles[] = {{0, "MEMORY", "Memory"}, {1, "FILE", "Disk"}};
inline constexpr Keyword kVerbose[] = {
    {0, "OFF", "Off"}, {2, "ERRORS", "Errors only"}, {1, "ALL", "All Messages"}};
inline constexpr Keyword kTextConversion[] = {{1, "OEM2ANSI", ""}};
inline constexpr Keyword kWriteErrorLog[] = {{0, "NO", "No"}, {1, "YES", "Yes"}};

}  // namespace words

// The "ODBC Options", in the order of the keys and the settings files.
inline constexpr SettingRow kAccessMode{.name = "SQL_ATTR_ACCESS_MODE",
                                        .label = "Access Mode",
                                        .kind = Kind::kKeyword,
                                        .keywords = words::kAccessMode};
inline constexpr SettingRow kAutocommit{.name = "SQL_ATTR_AUTOCOMMIT",
                                        .label = "Autocommit",
                                        .kind = Kind::kKeyword,
                                        .keywords = words::kAutocommit,
                                        .handler_default = 1,
                                        .esql_default = 1,
                                        .tool_default = 1};
inline constexpr SettingRow kConcurrency{.name = "SQL_ATTR_CONCURRENCY",
                                         .label = "Cursor Concurrency",
                                         .kind = Kind::kKeyword,
                                         .keywords = words::kConcurrency,
                                         .handler_default = 1,
                                         .esql_default = 1,
                                         .tool_default = 1};
inline constexpr SettingRow kConnectionTimeout{.name = "SQL_ATTR_CONNECTION_TIMEOUT",
                                               .label = "Connection Timeout"};
inline constexpr SettingRow kCursorScrollable{.name = "SQL_ATTR_CURSOR_SCROLLABLE",
                                              .label = "Cursor Scrollable",
                                              .programs = Programs::kEsql,
                                              .kind = Kind::kKeyword,
                                              .keywords = words::kScrollable,
                                              .esql_default = 0,
                                              .tool_default = 1};
inline constexpr SettingRow kCursorSensitivity{.name = "SQL_ATTR_CURSOR_SENSITIVITY",
                                               .label = "Cursor Sensitivity",
                                               .kind = Kind::kKeyword,
                                               .keywords = words::kSensitivity};
inline constexpr SettingRow kCursorType{.name = "SQL_ATTR_CURSOR_TYPE",
                                        .label = "Cursor Type",
                                        .kind = Kind::kKeyword,
                                        .keywords = words::kCursorType};
inline constexpr SettingRow kDriverCompletion{.name = "TLM_DRIVER_COMPLETION",
                                              .label = "Driver Completion",
                                              .programs = Programs::kEsql,
                                              .kind = Kind::kKeyword,
                                              .keywords = words::kDriverCompletion,
                                              .esql_default = 3,
                                              .tool_default = 3};
inline constexpr SettingRow kFetchScroll{.name = "TLM_FETCH_SCROLL",
                                         .label = "Fetch Scroll",
                                         .programs = Programs::kEsql,
                                         .kind = Kind::kKeyword,
                                         .keywords = words::kOffOn};
inline constexpr SettingRow kKeysetSize{.name = "SQL_ATTR_KEYSET_SIZE", .label = "Keyset Size"};
inline constexpr SettingRow kLockTimeout{.name = "TLM_LOCK_TIMEOUT",
                                         .label = "Lock Timeout",
                                         .programs = Programs::kHandler,
                                         .handler_default = 1,
                                         .tool_default = 1,
                                         .setup = SetupUse::kLeftOut};
inline constexpr SettingRow kLoginTimeout{.name = "SQL_ATTR_LOGIN_TIMEOUT",
                                          .label = "Login Timeout"};
inline constexpr SettingRow kMetadataId{.name = "SQL_ATTR_METADATA_ID",
                                        .label = "Metadata Id",
                                        .programs = Programs::kHandler,
                                        .kind = Kind::kKeyword,
                                        .keywords = words::kMetadataId};
inline constexpr SettingRow kOdbcCursors{.name = "SQL_ATTR_ODBC_CURSORS",
                                         .label = "ODBC Cursors",
                                         .programs = Programs::kEsql,
                                         .kind = Kind::kKeyword,
                                         .keywords = words::kOdbcCursors,
                                         .esql_default = 2,
                                         .tool_default = 2};
inline constexpr SettingRow kPacketSize{.name = "SQL_ATTR_PACKET_SIZE", .label = "Packet Size"};
inline constexpr SettingRow kQueryTimeout{.name = "SQL_ATTR_QUERY_TIMEOUT",
                                          .label = "Query Timeout",
                                          .handler_default = 10,
                                          .esql_default = 0};
inline constexpr SettingRow kTrace{
    .name = "SQL_ATTR_TRACE", .label = "Trace", .kind = Kind::kKeyword, .keywords = words::kTrace};
inline constexpr SettingRow kTraceFile{.name = "SQL_ATTR_TRACEFILE",
                                       .label = "Trace File",
                                       .kind = Kind::kText,
                                       .text_role = TextRole::kFileName};
inline constexpr SettingRow kTranslateLib{.name = "SQL_ATTR_TRANSLATE_LIB",
                                          .label = "Translate Library",
                                          .kind = Kind::kText,
                                          .text_role = TextRole::kTranslateLibrary};
inline constexpr SettingRow kTranslateOption{.name = "SQL_ATTR_TRANSLATE_OPTION",
                                             .label = "Translate Option"};
inline constexpr SettingRow kTranslator{.name = "TLM_TRANSLATOR",
                                        .label = "Translator",
                                        .kind = Kind::kText,
                                        .text_role = TextRole::kTranslatorName,
                                        .readers = Readers::kToolsOnly};
inline constexpr SettingRow kTxnIsolation{.name = "SQL_ATTR_TXN_ISOLATION",
                                          .label = "Transaction Isolation",
                                          .kind = Kind::kKeyword,
                                          .keywords = words::kIsolation};

// The "Other Options".
inline constexpr SettingRow kDataDefinitions{.name = "TLM_DATA_DEFINITIONS",
                                             .label = "Data Definition Directory",
                                             .programs = Programs::kHandler,
                                             .section = Section::kOther,
                                             .kind = Kind::kText};
inline constexpr SettingRow kTemporaryFiles{.name = "TLM_TEMPORARY_FILES",
                                            .label = "Temporary Files",
                                            .programs = Programs::kHandler,
                                            .section = Section::kOther,
                                            .kind = Kind::kKeyword,
                                            .keywords = words::kTemporaryFiles,
                                            .setup = SetupUse::kKeyOnly};
inline constexpr SettingRow kVerbose{.name = "TLM_VERBOSE",
                                     .label = "Verbose",
                                     .section = Section::kOther,
                                     .kind = Kind::kKeyword,
                                     .keywords = words::kVerbose};
inline constexpr SettingRow kWriteErrorLog{.name = "TLM_WRITE_ERROR_LOG",
                                           .label = "Write Error Log",
                                           .programs = Programs::kHandler,
                                           .section = Section::kOther,
                                           .kind = Kind::kKeyword,
                                           .keywords = words::kWriteErrorLog,
                                           .setup = SetupUse::kLeftOut};
inline constexpr SettingRow kErrorLogFile{.name = "TLM_ERROR_LOG_FILE",
                                          .label = "Error Log File",
                                          .programs = Programs::kHandler,
                                          .section = Section::kOther,
                                          .kind = Kind::kText,
                                          .text_role = TextRole::kFileName,
                                          .setup = SetupUse::kLeftOut};
inline constexpr SettingRow kTextConversion{.name = "TLM_TEXT_CONVERSION",
                                            .programs = Programs::kHandler,
                                            .section = Section::kOther,
                                            .kind = Kind::kConversion,
                                            .keywords = words::kTextConversion,
                                            .readers = Readers::kRunTimeOnly};

// Every row, in the order of the keys and the settings files.
inline constexpr const SettingRow* kRows[] = {
    &kAccessMode,
    &kAutocommit,
    &kConcurrency,
    &kConnectionTimeout,
    &kCursorScrollable,
    &kCursorSensitivity,
    &kCursorType,
    &kDriverCompletion,
    &kFetchScroll,
    &kKeysetSize,
    &kLockTimeout,
    &kLoginTimeout,
    &kMetadataId,
    &kOdbcCursors,
    &kPacketSize,
    &kQueryTimeout,
    &kTrace,
    &kTraceFile,
    &kTranslateLib,
    &kTranslateOption,
    &kTranslator,
    &kTxnIsolation,
    &kDataDefinitions,
    &kTemporaryFiles,
    &kVerbose,
    &kWriteErrorLog,
    &kErrorLogFile,
    &kTextConversion,
};

}  // namespace ks::settingrows
