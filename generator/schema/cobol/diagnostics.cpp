/*
 * Keeps messages up to kMaxKept and merely counts those after it, so memory stays bounded; also
 * formats a message for display.
 */
#include "generator/schema/cobol/diagnostics.h"

namespace ks::cobol {

void Diagnostics::report(const std::string& file, int32_t line, std::string text) {
    if (messages_.size() >= kMaxKept) {
        ++dropped_;
        return;
    }
    messages_.push_back(CblMessage{file, line, std::move(text)});
}

std::string format_message(const CblMessage& message) {
    return message.file + ":" + std::to_string(message.line) + ": " + message.text;
}

}  // namespace ks::cobol
