// Choosing the logon dialog.
#include "lib/brisant/logon/logondialog.h"

#include <string_view>

namespace ks::brisant {

// Maps the two flags of the logon data to a template: protection asks for user and password,
// prompting for the environment, and null, for neither, makes AsksForUser answer false.
const char* LogonDialogTemplate(const LogonData& data) {
    if (data.is_protected) {
        return data.prompt_environment ? "BN_DIALOG_LOGON" : "BN_DIALOG_LOGON_USER";
    }
    return data.prompt_environment ? "BN_DIALOG_LOGON_ENVIRONMENT" : nullptr;
}

bool AsksForUser(const char* dialog_template) {
    // The null test must come first, as a string_view cannot be built from null; the view compares
    // characters, not addresses.
    return dialog_template != nullptr &&
           std::string_view(dialog_template) != "BN_DIALOG_LOGON_ENVIRONMENT";
}

}  // namespace ks::brisant
