// The texts of the control pop-ups of the configuration programs, by set and control.
#include "tools/config/popups.h"

#include <initializer_list>

namespace ks::config {

namespace {

// Looks up the help text for one control in a fixed table. Each entry ties a page set and one or
// more control ids to a text, and PopupText walks the entries from the top until both match. The
// same id can have different texts in different sets, so the set is part of the key. The table is
// constant and the texts are string literals, so a returned view stays valid for the whole run of
// the program.
struct Popup {
    PopupSet set;
    // The list does not own its numbers. Those written in braces in kPopups last as long as the
    // table, but a copied Popup would only point at them.
    std::initializer_list<int> controls;
    std::string_view text;
};

// Shared by the handler and ESQL sets; the ODBC set has its own wording that speaks of the ODBC
// option.
constexpr std::string_view kOptionValues =
    "This list shows all possible values for the selected option. Press Help to get a more detailed "
    "description.";
constexpr std::string_view kResetOptions = "Resets the options to their default values.";

// An entry with several ids serves controls that share a text, as 3001 and 5002 do in the ODBC
// set. Keep each pair of set and id in one entry: a second one further down would never be
// reached.
const Popup kPopups[] = {
    {PopupSet::kOdbc, {4002},
     "These are general ODBC options that are passed to the ODBC driver during connection time. They will only "
     "have any effect if they are supported by the ODBC driver or underlying database. If not they will be "
     "ignored. Refer to the documentation of your ODBC driver to find out which of these options are supported. "
     "Press Help to get a more detailed description."},
    {PopupSet::kOdbc, {3003}, "Resets the ODBC options to their default values."},
    {PopupSet::kOdbc, {4003},
     "This list shows all possible values for the selected ODBC option. Press Help to get a more detailed "
     "description."},
    {PopupSet::kOdbc, {5001},
     "This field contains a numeric value for the selected ODBC option. Press Help to get a more detailed "
     "description."},
    {PopupSet::kOdbc, {3001, 5002},
     "This field contains a file specification for the selected ODBC option. With Select File... you can "
     "interactively select a valid file name using the Windows file dialog. Press Help to get a more detailed "
     "description."},
    {PopupSet::kOdbc, {3002, 5003},
     "This field contains the name of a translation library that will be used to convert data that is passed "
     "betweeen the application and the ODBC driver. With Select Translator... you interactively select a "
     "translator using the ODBC administration dialog. Press Help to get a more detailed description."},
    {PopupSet::kHandlerOther, {4002},
     "These are general options that control the behaviour of the ODBC file handler. Press Help to get a more "
     "detailed description."},
    {PopupSet::kHandlerOther, {3003}, kResetOptions},
    {PopupSet::kHandlerOther, {4003}, kOptionValues},
    {PopupSet::kHandlerOther, {5001, 3001, 5002}, ""},
    {PopupSet::kHandlerOther, {5004},
     "This field contains a text string matching the requirements of the selected option. Press Help to get a "
     "more detailed description."},
    {PopupSet::kEsqlOther, {4002},
     "These are general options that control the behaviour of the ESQL runtime module. Press Help to get a more "
     "detailed description."},
    {PopupSet::kEsqlOther, {3003}, kResetOptions},
    {PopupSet::kEsqlOther, {4003}, kOptionValues},
    {PopupSet::kEsqlOther, {5001, 3001, 5002}, ""},
    {PopupSet::kLanguage, {4004}, "This list contains currently supported programming languages."},
    {PopupSet::kLanguage, {3003},
     "This button resets the COBOL types to the binary representation that exactly matches the corresponding "
     "ODBC SQL type."},
    {PopupSet::kLanguage, {4000},
     "This is a list of supported SQL types and their currently associated COBOL types. The names of the SQL "
     "types conform to the ODBC conventions."},
    {PopupSet::kLanguage, {4001}, "This list contains possible COBOL types for the selected ODBC SQL type."},
    {PopupSet::kLanguage, {4005}, "This list contains possible values to return for SQL NULL values."},
    {PopupSet::kLanguage, {5000}, "This field contains the length of the COBOL field for character and binary data."},
    {PopupSet::kLanguage, {3004, 3005, 5005},
     "These are runtime options that control the behavior of the ODBC file handler for a specific programming "
     "language. Press Help to get a more detailed description."},
};

}  // namespace

// For set kOdbc and control 5002 the first four entries fail on their ids and the fifth returns
// its text at the second id. Control 5002 with kLanguage matches no entry and gives nullopt.
std::optional<std::string_view> PopupText(PopupSet set, int control) {
    for (const Popup& popup : kPopups) {
        if (popup.set != set) {
            continue;
        }
        for (int each : popup.controls) {
            if (each == control) {
                return popup.text;
            }
        }
    }
    return std::nullopt;
}

}  // namespace ks::config
