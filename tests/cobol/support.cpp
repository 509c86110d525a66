/*
 * Runs the COBOL parser for the tests and turns its results into strings that are easy to compare.
 * parse_text() and parse_file() both go through run(), which sets the options, parses, and returns
 * the source and the parser together in a Parsed. TempDir and CopybookLibrary provide real files
 * and copybook search paths for tests that need them.
 */
#include "tests/cobol/support.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>

namespace ks::cobol::test {

// Returns the first match in node order, so later items of the same name are not reachable here.
// The node belongs to the parser and must not outlive it.
const CBLNODE* Parsed::item(const std::string& name) const {
    for (const auto& node : parser->nodes) {
        if (node->kind == CBL_NODE_DATA_ITEM && node->name == name) {
            return node.get();
        }
    }
    return nullptr;
}

// Kind 0 selects all nodes.
std::vector<const CBLNODE*> Parsed::nodes(int32_t kind) const {
    std::vector<const CBLNODE*> out;
    for (const auto& node : parser->nodes) {
        if (kind == 0 || node->kind == kind) {
            out.push_back(node.get());
        }
    }
    return out;
}

std::vector<std::string> Parsed::messages() const {
    std::vector<std::string> out;
    for (const CblMessage& m : CblGetParserMessages(parser.get())) {
        out.push_back(MessageLine(m));
    }
    return out;
}

namespace {

Parsed run(TestSource source, const std::string& name, const ParseOptions& options) {
    Parsed parsed;
    // The source moves first, so that the parser is given the stream the result owns.
    parsed.source = std::move(source);
    parsed.parser.reset(CblCreateParser(parsed.source.stream.get(), name));
    // Options go in before CblParse, which reads the source under them.
    CblSetParserOption(parsed.parser.get(), CBL_OPTION_FORMAT, options.format);
    CblSetParserOption(parsed.parser.get(), CBL_OPTION_COPYBOOK_PATHS,
                       options.copybook_paths.c_str());
    CblSetParserOption(parsed.parser.get(), CBL_OPTION_COPYBOOK_EXTENSIONS,
                       options.copybook_extensions.c_str());
    CblSetParserOption(parsed.parser.get(), CBL_OPTION_ALIGN_SYNCHRONIZED,
                       options.align_synchronized ? 1 : 0);
    CblParse(parsed.parser.get());
    return parsed;
}

}  // namespace

Parsed parse_text(const std::string& text, const ParseOptions& options) {
    return run(TestSource::text(text), options.name, options);
}

// The path also serves as the source name in messages; options.name is not used.
Parsed parse_file(const std::string& path, const ParseOptions& options) {
    return run(TestSource::file(path), path, options);
}

// Seven blanks fill the sequence area and the indicator, so text starts in column 8. Lines are not
// cut: text past 65 characters lands beyond column 72.
std::string fixed80(std::initializer_list<std::string> lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += "       " + line + "\n";
    }
    return out;
}

std::string describe_items(const CBLPARSER* parser) {
    std::ostringstream out;
    for (const auto& node : parser->nodes) {
        if (node->kind != CBL_NODE_DATA_ITEM) {
            continue;
        }
        int depth = 0;
        // Each ancestor adds two blanks, so a root item has none.
        for (const CBLNODE* n = node->parent; n != nullptr; n = n->parent) {
            ++depth;
        }
        out << std::string(2 * depth, ' ') << node->level << ' '
            << (node->name.empty() ? "-" : node->name) << " off=" << node->offset
            << " size=" << node->size_one << " occ=" << node->occurs << " usage=" << node->usage
            << " digits=" << node->digits << " scale=" << node->scale << " sign=" << node->sign
            << '\n';
    }
    return out.str();
}

TempDir::TempDir() {
    // The counter separates directories within a process, the clock value those of different
    // processes.
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            ("kestrum-cobol-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload does not report a failed removal by throwing, which in a destructor
    // would end the program.
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, const std::string& text) const {
    const std::filesystem::path file = path_ / name;
    // Lets a name contain subdirectories.
    std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps line ends as given on any platform. The stream closes on return, before
    // the caller can open the file.
    std::ofstream out(file, std::ios::binary);
    out << text;
    return file.string();
}

ParseOptions CopybookLibrary::options(int32_t format) const {
    ParseOptions options;
    options.format = format;
    options.copybook_paths = dir_.path().string();
    // The extension is given without a dot.
    options.copybook_extensions = "cpy";
    return options;
}

Parsed CopybookLibrary::parse(const std::string& text, int32_t format) const {
    return parse_text(text, options(format));
}

std::string fixture_path(const std::string& name) {
    return (std::filesystem::path(KS_COBOL_FIXTURES) / name).string();
}

std::string read_file(const std::string& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened gives an empty string, just as an empty file does.
    text << in.rdbuf();
    return text.str();
}

}  // namespace ks::cobol::test
