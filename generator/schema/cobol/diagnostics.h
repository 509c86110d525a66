// Messages of the COBOL front end: what it could not read, with the file and
// line where it met it. Reading goes on after every message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CblMessage {
    std::string file;  // source or copybook
    int32_t line = 0;  // counted from 1
    std::string text;
};

namespace ks::cobol {

class Diagnostics {
  public:
    // A pathological source could report without end; later messages are
    // counted but not kept.
    static constexpr size_t kMaxKept = 500;

    void report(const std::string& file, int32_t line, std::string text);
    const std::vector<CblMessage>& messages() const { return messages_; }
    size_t dropped() const { return dropped_; }

  private:
    std::vector<CblMessage> messages_;
    size_t dropped_ = 0;
};

// "file:line: text", the form in which the messages are shown.
std::string format_message(const CblMessage& message);

}  // namespace ks::cobol
