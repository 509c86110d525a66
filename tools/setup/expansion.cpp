// The expansions of step-file values: "%" definitions, "$" environment variables, directories.
#include "tools/setup/expansion.h"

#include "lib/base/text/charcase.h"
#include "lib/base/platform/files/windir.h"

namespace ks::setup {

namespace {

// Turns raw step-file values into the ones to use. ExpandValue applies the command-line
// definitions first and then the environment to whatever came out, so a definition may itself name
// a variable. DirectoryValue is a separate step that shapes a path, and a lookup without a match
// leaves the value as it was.
constexpr std::size_t kMaxVariableName = 125;

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t at = 0; at < a.size(); ++at) {
        if (text::ToUpper(a[at]) != text::ToUpper(b[at])) {
            return false;
        }
    }
    return true;
}

bool EndsInSeparator(std::string_view path) {
    if (path.empty()) {
        return false;
    }
    return path.back() == os::PathSeparator() || path.back() == '/';
}

}  // namespace

std::string ExpandValue(std::string_view value, const std::vector<Definition>& definitions,
                        const EnvironmentLookup& environment) {
    std::string expanded(value);
    if (!expanded.empty() && expanded.front() == '%') {
        const std::string_view name = std::string_view(expanded).substr(1);
        for (const Definition& definition : definitions) {
            // The whole rest must match: with a definition DIR, "%dir" is replaced but "%dir\bin"
            // is not.
            if (EqualIgnoringCase(name, definition.name)) {
                // This assignment invalidates name, which is a view into expanded; the break keeps
                // the loop from using it again.
                expanded = definition.value;
                break;
            }
        }
    }
    // Sees the result of the "%" rule: "%D" with D defined as "$HOME/x" becomes the value of HOME,
    // without "/x". That value is not expanded again.
    if (!expanded.empty() && expanded.front() == '$') {
        const std::string_view rest = std::string_view(expanded).substr(1);
        const std::string_view name = rest.substr(0, std::min(rest.find_first_of(" \\/"), kMaxVariableName));
        if (!name.empty()) {
            if (std::optional<std::string> found = environment(name)) {
                expanded = std::move(*found);
            }
        }
    }
    return expanded;
}

std::string DirectoryValue(std::string_view value) {
    std::string directory(value.substr(0, value.find(';')));
    // An empty directory has no separator either, so it becomes a lone separator. On Windows
    // "C:\A;C:\B" gives "C:\A\".
    if (!EndsInSeparator(directory)) {
        directory += os::PathSeparator();
    }
    return directory;
}

}  // namespace ks::setup
