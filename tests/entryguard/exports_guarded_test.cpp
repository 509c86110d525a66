// Every entry an exports list names is defined, in the folder of the list,
// with a body that runs inside the entry guard, or that only passes its
// arguments on to another entry of the list (SQLRECIO to SQLRECIO32, the
// underscore forms to the plain ones).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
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

bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The position of the "{" of the definition whose name stands at `at`, or
// npos: the line starts with its return type (a letter), holds no ";", "{",
// "}" or "(" before the name, and the parameter list is followed by "{".
size_t DefinitionBody(const std::string& text, size_t at, const std::string& name) {
    size_t line = text.rfind('\n', at);
    line = line == std::string::npos ? 0 : line + 1;
    char first = text[line];
    if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z')) ||
        text.find_first_of(";{}()", line) < at || (at > 0 && IsNameCharacter(text[at - 1])) ||
        (at > 0 && text[at - 1] != ' ' && text[at - 1] != '*') ||
        text.compare(at + name.size(), 1, "(") != 0) {
        return std::string::npos;
    }
    int depth = 0;
    size_t pos = at + name.size();
    for (; pos < text.size(); ++pos) {
        depth += text[pos] == '(' ? 1 : text[pos] == ')' ? -1 : 0;
        if (text[pos] == ';' || text[pos] == '{') {
            return std::string::npos;
        }
        if (depth == 0) {
            break;
        }
    }
    size_t open = text.find_first_not_of(" \t\r\n", pos + 1);
    return open != std::string::npos && text[open] == '{' ? open : std::string::npos;
}

// The body (between its braces) of every definition of `name` that starts a
// line, in the C++ sources below `folder`.
std::vector<std::string> Definitions(const fs::path& folder, const std::string& name) {
    std::vector<std::string> bodies;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".cpp") {
            continue;
        }
        std::string text = ReadAll(entry.path());
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
            size_t open = DefinitionBody(text, at, name);
            if (open == std::string::npos) {
                continue;
            }
            int depth = 0;
            size_t end = open;
            for (; end < text.size(); ++end) {
                depth += text[end] == '{' ? 1 : text[end] == '}' ? -1 : 0;
                if (depth == 0) {
                    break;
                }
            }
            bodies.push_back(text.substr(open + 1, end - open - 1));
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
    size_t start = body.find_first_not_of(" \t\r\n");
    size_t last = body.find_last_not_of(" \t\r\n");
    if (start == std::string::npos || body[last] != ';' || body.find(';') != last) {
        return false;
    }
    std::string call = body.substr(start, last - start);
    if (call.starts_with("return ")) {
        call = call.substr(call.find_first_not_of(' ', 7));
    }
    size_t open = call.find('(');
    return open != std::string::npos && call.back() == ')' &&
           entries.contains(call.substr(0, open));
}

TEST(ExportsGuarded, EveryExportedEntryRunsInsideTheGuard) {
    const fs::path root(KS_SOURCE_DIR);
    int lists = 0;
    // The sources only: build trees change while the tests run.
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        const fs::path& path = it->path();
        std::string relative = fs::relative(path, root).generic_string();
        if (it->is_directory(error) &&
            (relative.starts_with("build") || relative == "out" || relative.starts_with("."))) {
            it.disable_recursion_pending();
            continue;
        }
        if (path.extension() != ".exports") {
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
    EXPECT_FALSE(error) << error.message();
    EXPECT_GT(lists, 0);
}

}  // namespace
