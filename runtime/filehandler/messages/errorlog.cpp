// The error log and the diagnostics behind a file status, shown in boxes with TLM_VERBOSE.
#include "runtime/filehandler/messages/errorlog.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

#include "lib/base/platform/process/librarybox.h"
#include "lib/base/text/printformat.h"
#include "lib/base/text/secretmask.h"
#include "lib/dbc/config/debuglog.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/odbc/diagnostics.h"
#include "runtime/filehandler/messages/resources.h"
#include "runtime/filehandler/settings/environment.h"

namespace ks::fh {

namespace {

constexpr size_t kTimeCapacity = 49;
// Holds the longest diagnostic: a template of up to 99 characters, 5 of state, up to 20 for a
// 64-bit native number and 254 of text come to 378, below 512.
constexpr size_t kDiagnosticCapacity = 512;
// Counts the terminating null, so FormatDiagnostic keeps at most 254 characters of text.
constexpr size_t kDiagnosticTextCapacity = 255;
constexpr size_t kStateLength = 5;

std::string LocalTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char text[kTimeCapacity];
    // strftime returns 0 when the text does not fit and leaves the buffer unspecified; building
    // the string from the length then gives an empty time instead of reading that buffer.
    size_t length = std::strftime(text, sizeof text, "%c", &local);
    return {text, length};
}

// The message boxes of one call: with TLM_VERBOSE set each message is shown
// in a box (where a window can be shown) and written to the debug log with
// its caption; Cancel shows no further box during the call, the debug log
// still gets every message.
class VerboseBoxes {
  public:
    VerboseBoxes(const FHSETTINGS& settings, int caption)
        : on_(settings.verbose != 0), caption_(on_ ? ResourceString(caption) : std::string()) {}

    void Show(std::string_view text) {
        if (!on_) {
            return;
        }
        // Masked once up front, so that the debug log and the box both get the masked text.
        const std::string masked = text::MaskSecrets(text);
        DBCDebugLogS(kVerboseFlag, (caption_ + ": " + masked).c_str());
        if (!cancelled_) {
            cancelled_ = os::ShowLibraryBox({.owned_by_desktop = true, .with_cancel = true},
                                            caption_, masked) == os::BoxAnswer::kCancel;
        }
    }

  private:
    // Stays declared before caption_: members are initialized in this order, and the caption's
    // initializer reads on_ to skip the resource lookup when nothing will be shown.
    bool on_;
    bool cancelled_ = false;
    std::string caption_;
};

std::string Format(const char* format, ...) {
    char out[kDiagnosticCapacity];
    va_list args;
    va_start(args, format);
    ks::text::FormatInto(out, sizeof out, format, args);
    va_end(args);
    return out;
}

}  // namespace

// Message and name are masked separately, then joined: time "T", message "x in file " and name "a"
// give [T] x in file "a". A message may hold line breaks itself, as a formatted diagnostic does,
// so one entry can span several lines of the log.
std::string FormatLogLine(std::string_view time, std::string_view message,
                          std::optional<std::string_view> name) {
    std::string line = "[" + std::string(time) + "] " + text::MaskSecrets(message);
    if (name) {
        line += "\"" + text::MaskSecrets(*name) + "\"";
    }
    return line + "\n";
}

void WriteLogLine(const FHSETTINGS& settings, std::string_view message,
                  std::optional<std::string_view> name) {
    if (settings.write_error_log == 0 || settings.error_log_file.empty()) {
        return;
    }
    std::string line = FormatLogLine(LocalTime(), message, name);
    // Opened in append mode and closed again for each entry, so no handle outlives the call and
    // fclose flushes the entry before the return.
    std::FILE* file = std::fopen(settings.error_log_file.c_str(), "a");
    if (file == nullptr) {
        return;
    }
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
}

std::string FormatDiagnostic(std::string_view state, long native, std::string_view text) {
    // Copied into strings because a string_view need not end in a null, which %s relies on.
    std::string cut_state(state.substr(0, kStateLength));
    std::string cut_text(text.substr(0, kDiagnosticTextCapacity - 1));
    // The resource text serves as the format, so its placeholders must stay %s, %ld, %s in this
    // order to match the arguments below.
    std::string format = ResourceString(kStringOdbcDiagnostic);
    return Format(format.c_str(), cut_state.c_str(), native, cut_text.c_str());
}

void PassOdbcDiagnostics(const FHENV& env, SQLSMALLINT handle_type, SQLHANDLE handle) {
    // One object for the whole loop, so that Cancel on one record also covers those after it.
    VerboseBoxes boxes(env.settings, kStringOdbcErrorCaption);
    odbc::ForEachDiagnostic(
        handle_type, handle, kDiagnosticTextCapacity, [&](const odbc::Diagnostic& diagnostic) {
            std::string line =
                FormatDiagnostic(diagnostic.state, diagnostic.native, diagnostic.text);
            WriteLogLine(env.settings, line);
            boxes.Show(line);
            return true;
        });
}

int PassQueueMessages(DBCHANDLE queue, const FHENV& env, std::optional<std::string_view> file) {
    char text[DBC_MAX_MESSAGE_LENGTH + 1];
    int lines = 0;
    VerboseBoxes boxes(env.settings, kStringErrorCaption);
    while (DBCQueryMsgS(queue, nullptr, nullptr, nullptr, text, static_cast<DBCLEN>(sizeof text),
                        nullptr) == DBC_SUCCESS) {
        if (file) {
            WriteLogLine(env.settings, std::string(text) + " in file ", file);
        } else {
            WriteLogLine(env.settings, text);
        }
        // The box gets the bare message; the file name goes to the error log only.
        boxes.Show(text);
        // Counts messages taken from the queue, even when the error log is off and WriteLogLine
        // writes nothing.
        ++lines;
    }
    DBCFreeMsgsS(queue);
    return lines;
}

}  // namespace ks::fh
