// Every entry an exports list names is defined, in the folder of the list,
// with a body that runs inside the entry guard, or that only passes its
// arguments on to another entry of the list (SQLRECIO to SQLRECIO32, the
// underscore forms to the plain ones).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names of the list, with "_NAME" for those exported in underscore form.
std::vector<std::string> ExportedNames(const fs::path& list) {
    std::vector<std::string> names;
    std::istringstream lines(ReadAll(list));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name;
        std::string forms;
        if (!(fields >> name) || name[0] == '#') {
            continue;
        }
        names.push_back(name);
        fields >> forms;
        if (forms.find("underscore") != std::string::npos) {
            names.push_back("_" + name);
        }
    }
    return names;
}

// The body (between its braces) of every definition of `name` that starts a
// line, in the C++ sources below `folder`.
std::vector<std::string> Definitions(const fs::path& folder, const std::string& name) {
    std::vector<std::string> bodies;
    const std::regex head("(^|\\n)[A-Za-z][^\\n;{}()]*[ *]" + name + "\\([^;{}]*\\)\\s*\\{");
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".cpp") {
            continue;
        }
        std::string text = ReadAll(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), head), end; it != end; ++it) {
            size_t open = static_cast<size_t>(it->position() + it->length()) - 1;
            int depth = 0;
            size_t at = open;
            for (; at < text.size(); ++at) {
                depth += text[at] == '{' ? 1 : text[at] == '}' ? -1 : 0;
                if (depth == 0) {
                    break;
                }
            }
            bodies.push_back(text.substr(open + 1, at - open - 1));
        }
    }
    return bodies;
}

bool Guarded(const std::string& body) {
    return body.find("GuardEntry(") != std::string::npos ||
           body.find("GuardVoidEntry(") != std::string::npos;
}

// "return OTHER(...);" or "OTHER(...);" and nothing else.
bool Forwards(const std::string& body, const std::set<std::string>& entries) {
    static const std::regex call("^\\s*(return\\s+)?([A-Za-z_][A-Za-z0-9_]*)\\([^;]*\\);\\s*$");
    std::smatch match;
    return std::regex_match(body, match, call) && entries.contains(match[2].str());
}

TEST(ExportsGuarded, EveryExportedEntryRunsInsideTheGuard) {
    const fs::path root(KS_SOURCE_DIR);
    int lists = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path& path = entry.path();
        std::string relative = fs::relative(path, root).generic_string();
        if (path.extension() != ".exports" || relative.starts_with("build") ||
            relative.starts_with("out/") || relative.starts_with(".")) {
            continue;
        }
        ++lists;
        std::vector<std::string> names = ExportedNames(path);
        std::set<std::string> entries(names.begin(), names.end());
        for (const std::string& name : names) {
            std::vector<std::string> bodies = Definitions(path.parent_path(), name);
            EXPECT_FALSE(bodies.empty()) << relative << ": no definition of " << name;
            for (const std::string& body : bodies) {
                EXPECT_TRUE(Guarded(body) || Forwards(body, entries))
                    << relative << ": " << name << " runs outside the entry guard";
            }
        }
    }
    EXPECT_GT(lists, 0);
}

}  // namespace
