// Messages of the COBOL front end: what it could not read, with the file and
// line where it met it. Reading goes on after every message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "generator/schema/copybook/cbl_types.h"
#include "lib/dbc/messages/types.h"

namespace ks::cobol {

// Every message is kept, and registered in the caller's message queue when
// there is one: as information ("01000", code 1), since reading goes on.
class Diagnostics {
  public:
    // A pathological source could report without end; later messages are
    // counted but not kept.
    static constexpr size_t kMaxKept = 500;

    void SetQueue(DBCHANDLE queue) { queue_ = queue; }
    void report(const std::string& file, int32_t line, std::string text, bool note = false);
    // Registers "HY001" in the queue.
    void ReportOutOfMemory();
    const std::vector<CblMessage>& messages() const { return messages_; }
    size_t dropped() const { return dropped_; }

  private:
    std::vector<CblMessage> messages_;
    size_t dropped_ = 0;
    DBCHANDLE queue_ = nullptr;
};

// "file:line: text", the form in which the messages are shown.
std::string MessageLine(const CblMessage& message);

}  // namespace ks::cobol
