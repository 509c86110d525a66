// Helpers of the COBOL front end's tests: parsing a text, finding nodes,
// temporary copybook directories.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "generator/schema/copybook/parser_state.h"
#include "tests/cobol/test_source.h"

namespace ks::cobol::test {

struct ParserDeleter {
    void operator()(CBLPARSER* p) const { CblDestroyParser(p); }
};

// A parse of one text with the source it read.
struct Parsed {
    TestSource source;
    std::unique_ptr<CBLPARSER, ParserDeleter> parser;

    // The first data item of that name (upper case), or null.
    const CBLNODE* item(const std::string& name) const;
    std::vector<const CBLNODE*> nodes(int32_t kind = 0) const;
    std::vector<std::string> messages() const;
};

struct ParseOptions {
    int32_t format = CBL_FORMAT_FREE;
    std::string copybook_paths;
    std::string copybook_extensions;
    std::string name = "source.cbl";
    bool align_synchronized = true;
};

Parsed parse_text(const std::string& text, const ParseOptions& options = {});
Parsed parse_file(const std::string& path, const ParseOptions& options);

// A "FIXED 80" source: each line put in the text area after six sequence
// characters and a blank indicator.
std::string fixed80(std::initializer_list<std::string> lines);

// One line per data item: level, name, offset, size of one occurrence,
// occurrences, usage, digits, scale, sign; groups and items indented by
// depth.
std::string describe_items(const CBLPARSER* parser);

// A directory removed with its contents at the end of the test.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string write(const std::string& name, const std::string& text) const;

  private:
    std::filesystem::path path_;
};

// Copybooks in a temporary directory that parses search, with the extension
// "cpy".
class CopybookLibrary {
  public:
    void add(const std::string& name, const std::string& text) const { dir_.write(name, text); }
    ParseOptions options(int32_t format = CBL_FORMAT_FREE) const;
    Parsed parse(const std::string& text, int32_t format = CBL_FORMAT_FREE) const;
    const std::filesystem::path& path() const { return dir_.path(); }

  private:
    TempDir dir_;
};

std::string fixture_path(const std::string& name);
std::string read_file(const std::string& path);

}  // namespace ks::cobol::test
