// Where debug-log lines end up: a file, standard error or nowhere, with secrets masked.
#include "lib/dbc/config/debugsink.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "lib/base/platform/entryguard.h"
#include "lib/base/platform/threads/mutex.h"
#include "lib/base/text/secretmask.h"

namespace {

// The output and its lock live as long as the process, so a line written
// while the process ends never meets a closed lock.
struct DebugOutput {
    ks::os::CriticalSection lock;
    std::FILE* file = nullptr;  // null: discard
    bool owns_file = false;     // false for the standard error stream

    void Close() {
        if (owns_file) {
            std::fclose(file);
        }
        file = nullptr;
        owns_file = false;
    }
};

DebugOutput& Output() {
    static auto* output = new DebugOutput;
    return *output;
}

}  // namespace

void ks_dbglog(const char* Text) {
    ks::GuardVoidEntry([Text] {
        DebugOutput& output = Output();
        std::lock_guard<ks::os::CriticalSection> hold(output.lock);
        if (output.file == nullptr) {
            return;
        }
        std::string line = ks::text::MaskSecrets(Text != nullptr ? Text : "");
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), output.file);
        std::fflush(output.file);
    });
}

void ks_dbgstop() {}

namespace ks::debug {

bool SetDebugOutput(std::string_view output_name) {
    DebugOutput& output = Output();
    std::lock_guard<ks::os::CriticalSection> hold(output.lock);
    output.Close();
    if (output_name.empty()) {
        return true;
    }
    if (output_name == kStandardError) {
        output.file = stderr;
        return true;
    }
    output.file = std::fopen(std::string(output_name).c_str(), "a");
    output.owns_file = output.file != nullptr;
    return output.owns_file;
}

}  // namespace ks::debug
