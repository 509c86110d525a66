// The COBOL front end's messages with file and line, kept up to a limit and queued.
#include "generator/schema/copybook/diagnostics.h"

#include <filesystem>

#include "lib/dbc/messages/msgqueue.h"

namespace ks::cobol {
namespace {

// Room that a message leaves for its file name; the queue drops longer texts.
constexpr size_t kMaxFileNameInMessage = 300;

}  // namespace

void Diagnostics::report(const std::string& file, int32_t line, std::string text, bool note) {
    if (messages_.size() >= kMaxKept) {
        ++dropped_;
        return;
    }
    messages_.push_back(CblMessage{file, line, std::move(text), note});
    if (queue_ != nullptr) {
        CblMessage shown = messages_.back();
        if (shown.file.size() > kMaxFileNameInMessage) {
            shown.file = std::filesystem::path(shown.file).filename().string();
        }
        DBCRegisterMsgS(queue_, "01000", 0, DBC_SUCCESS_WITH_INFO, MessageLine(shown).c_str());
    }
}

void Diagnostics::ReportOutOfMemory() {
    DBCRegisterMsgS(queue_, "HY001", 0, DBC_ERROR, nullptr);
}

std::string MessageLine(const CblMessage& message) {
    return message.file + ":" + std::to_string(message.line) + ": " + message.text;
}

}  // namespace ks::cobol
