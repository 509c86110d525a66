// File specifications: the attribute string naming a COBOL file's table, definitions, connection.
#include "runtime/filehandler/settings/filespec.h"

#include <filesystem>
#include <system_error>

#include "lib/base/platform/files/windir.h"
#include "lib/dbc/strings/attrtoken.h"
#include "lib/dbc/config/profile_text.h"

namespace ks::fh {

namespace {

// Both separators count on every platform, so a directory written either way gets no second one
// from JoinPath.
bool EndsWithSeparator(std::string_view path) {
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

// A connection-string value that holds a separator or a brace keeps its
// braces, so the driver manager reads it as one value.
std::string ConnectionValue(std::string_view value) {
    // A plain value such as abc passes unchanged, while a;b becomes {a;b}.
    if (value.find_first_of(";{}") == std::string_view::npos) {
        return std::string(value);
    }
    return "{" + std::string(value) + "}";
}

// Case is ignored, and any text other than yes or no falls back to kShareDefault.
int ShareMode(std::string_view value) {
    std::string upper = UpperCase(value);
    if (upper == "YES") {
        return kShareYes;
    }
    return upper == "NO" ? kShareNo : kShareDefault;
}

}  // namespace

// Sorts the pairs in one pass: known keywords fill their fields, and the rest are joined again in
// their original order. The pairs TBL=a.b, DSN=x and UID=u give table a.b and connection string
// DSN=x;UID=u.
FileSpecification ParseFileSpecification(std::string_view specification) {
    FileSpecification spec;
    bool share_seen = false;
    auto context =
        attr::MakeContext(specification.data(), static_cast<DBCLEN>(specification.size()));
    attr::ATTRTOKEN token{};
    attr::Pair pair{};
    std::string connection;
    while (attr::NextPair(context, token, pair)) {
        std::string value(pair.value);
        // The first value wins. A repeated keyword returns false here, so its pair falls through
        // to the connection string.
        auto take = [&](std::optional<std::string>& field) {
            if (field) {
                return false;
            }
            field = value;
            return true;
        };
        if (pair.keyword == "TBL" && take(spec.table)) {
            continue;
        }
        if (pair.keyword == "RDF" && take(spec.record_definitions)) {
            continue;
        }
        if (pair.keyword == "DDF" && take(spec.script_name)) {
            continue;
        }
        // The mode has no unset state, since kShareDefault is also a parsed result, so a flag
        // records that the keyword was seen.
        if (pair.keyword == "ShareConnection" && !share_seen) {
            share_seen = true;
            spec.share_mode = ShareMode(value);
            continue;
        }
        if (!connection.empty()) {
            connection += ';';
        }
        // Three shapes are kept apart: a value alone, a keyword with a value, which may be empty,
        // and a keyword alone.
        if (pair.keyword.empty()) {
            connection += ConnectionValue(pair.value);
        } else if (pair.has_value) {
            connection += std::string(pair.keyword) + "=" + ConnectionValue(pair.value);
        } else {
            connection += std::string(pair.keyword);
        }
    }
    spec.connection_string = std::move(connection);
    return spec;
}

TableName SplitTableName(std::string_view value) {
    size_t first = value.find('.');
    if (first == std::string_view::npos) {
        return {"", "", std::string(value)};
    }
    size_t second = value.find('.', first + 1);
    if (second == std::string_view::npos) {
        return {"", std::string(value.substr(0, first)), std::string(value.substr(first + 1))};
    }
    return {std::string(value.substr(0, first)),
            std::string(value.substr(first + 1, second - first - 1)),
            std::string(value.substr(second + 1))};
}

std::string_view TrimFileName(std::string_view name) {
    // The explicit length 2 keeps the NUL in the set; without it the view would end before the NUL
    // and hold only the blank.
    size_t end = name.find_last_not_of(std::string_view(" \0", 2));
    return end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1);
}

std::string JoinPath(std::string_view directory, std::string_view name) {
    std::string path(directory);
    if (!path.empty() && !EndsWithSeparator(path)) {
        path += os::PathSeparator();
    }
    return path + std::string(name);
}

std::optional<std::string> ResolveFileName(std::string_view name, const FHSETTINGS& settings) {
    name = TrimFileName(name);
    if (name.empty()) {
        return std::nullopt;
    }
    // The capacity counts the terminator, so 1023 characters is the longest name accepted.
    if (name.size() >= kSpecificationCapacity) {
        return std::nullopt;  // never a specification cut short
    }
    if (name.find('=') != std::string_view::npos) {
        return std::string(name);
    }
    // A bare name is looked up in the Windows directory.
    std::string path = JoinPath(settings.data_definitions, kLookupFileName);
    std::string spec = profile::LookupOrEmpty(path, kLookupSection, name);
    // An empty entry counts as missing, and the length limit applies to looked-up text as well.
    if (spec.empty() || spec.size() >= kSpecificationCapacity) {
        return std::nullopt;
    }
    return spec;
}

std::string WhyNoSpecification(const FHSETTINGS& settings) {
    const std::string& directory = settings.data_definitions;
    std::error_code error;
    // The error_code overload reports failure instead of throwing, so a path that cannot be
    // examined also gets this message.
    if (!directory.empty() && !std::filesystem::is_directory(directory, error)) {
        return "the directory TLM_DATA_DEFINITIONS names does not exist: " + directory;
    }
    std::string file =
        JoinPath(directory.empty() ? os::WindowsDirectory() : directory, kLookupFileName);
    return "no entry in section [" + std::string(kLookupSection) + "] of " + file;
}

}  // namespace ks::fh
