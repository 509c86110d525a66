/*
 * Delivers source lines from a file or from a string through one interface, so that the code
 * reading them need not know which it has. Both streams cut at LF and remove one CR before it.
 * Files are opened in binary mode, which leaves this handling of line ends entirely to the code
 * here. Opening a file can yield null; opening a text does not.
 */
#include "generator/schema/cobol/source_stream.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace ks::cobol {
namespace {

// Splits lines at LF and drops the CR of a CRLF pair, whatever the platform's
// text mode would do: sources travel between systems.
bool take_line(std::istream& in, std::string& line) {
    // getline fails only when it could extract nothing, so a last line without LF is still
    // delivered.
    if (!std::getline(in, line)) {
        return false;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

class FileStream final : public SourceStream {
  public:
    FileStream(std::ifstream in, std::string name) : in_(std::move(in)), name_(std::move(name)) {}
    bool read_line(std::string& line) override { return take_line(in_, line); }
    const std::string& name() const override { return name_; }

  private:
    std::ifstream in_;
    std::string name_;
};

class TextStream final : public SourceStream {
  public:
    TextStream(std::string text, std::string name)
        : text_(std::move(text)), name_(std::move(name)) {}
    bool read_line(std::string& line) override {
        if (pos_ >= text_.size()) {
            return false;
        }
        size_t end = text_.find('\n', pos_);
        if (end == std::string::npos) {
            end = text_.size();
        }
        line.assign(text_, pos_, end - pos_);
        // Steps over the LF, or past the end when there was none. "a" with a closing LF gives one
        // line, not an empty second one, just as getline does.
        pos_ = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        return true;
    }
    const std::string& name() const override { return name_; }

  private:
    std::string text_;
    std::string name_;
    size_t pos_ = 0;
};

}  // namespace

std::unique_ptr<SourceStream> open_file_stream(const std::string& path) {
    if (!is_readable_file(path)) {
        return nullptr;
    }
    std::ifstream in(std::filesystem::path(path), std::ios::in | std::ios::binary);
    // Tested again, as the file may have changed since the check above.
    if (!in) {
        return nullptr;
    }
    return std::make_unique<FileStream>(std::move(in), path);
}

std::unique_ptr<SourceStream> open_text_stream(std::string text, std::string name) {
    return std::make_unique<TextStream>(std::move(text), std::move(name));
}

bool is_readable_file(const std::string& path) {
    std::error_code ec;
    // With the error code, a failed query counts as no instead of throwing. Directories are
    // refused here because some platforms let a stream open them.
    if (path.empty() || !std::filesystem::is_regular_file(std::filesystem::path(path), ec)) {
        return false;
    }
    std::ifstream probe(std::filesystem::path(path), std::ios::in | std::ios::binary);
    return static_cast<bool>(probe);
}

}  // namespace ks::cobol
