// Line streams over COBOL sources: a file opened for reading as text, or a
// text held in memory (tests, prepared copybook text).
#pragma once

#include <memory>
#include <string>

namespace ks::cobol {

class SourceStream {
  public:
    virtual ~SourceStream() = default;
    // Reads the next physical line without its line feed; a carriage return
    // before the line feed is removed. A last line without a line feed is
    // still delivered. False at the end of the stream or on a read error.
    virtual bool read_line(std::string& line) = 0;
    // The name that messages give for this source (usually its path).
    virtual const std::string& name() const = 0;
};

// Null when the file cannot be opened for reading.
std::unique_ptr<SourceStream> open_file_stream(const std::string& path);
std::unique_ptr<SourceStream> open_text_stream(std::string text, std::string name);

// True when `path` names a regular file that can be opened for reading.
bool is_readable_file(const std::string& path);

}  // namespace ks::cobol
