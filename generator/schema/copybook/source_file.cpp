// COBOL sources and copybooks opened as text streams and read one whole line at a time.
#include "generator/schema/copybook/source_file.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "lib/remote/filestream.h"

namespace ks::cobol {
namespace {

// Size of one line read; longer lines arrive in pieces that are joined.
constexpr int kPieceSize = 512;
// What a piece buffer holds before a read. A line read stores its bytes and
// a terminating NUL and leaves the rest alone, so the last NUL in the buffer
// ends what was read even when the line holds NUL bytes itself.
constexpr char kUnread = '\x7f';

size_t PieceLength(const char* piece) {
    size_t end = kPieceSize;
    while (end > 0 && piece[end - 1] != '\0') {
        --end;
    }
    if (end == 0) {
        return 0;
    }
    // Text mode may have written the terminator over a dropped carriage
    // return and left the first one behind; nothing after the first line
    // feed belongs to the line.
    const void* line_feed = std::memchr(piece, '\n', end - 1);
    return line_feed != nullptr ? static_cast<const char*>(line_feed) - piece + 1 : end - 1;
}

}  // namespace

StreamPtr OpenSourceFile(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(std::filesystem::path(path), ec)) {
        return nullptr;
    }
    return StreamPtr(ks_stfile_s(nullptr, path.c_str(), "r"));
}

bool IsReadableFile(const std::string& path) {
    return OpenSourceFile(path) != nullptr;
}

bool ReadSourceLine(KSHANDLE stream, std::string& line) {
    line.clear();
    char piece[kPieceSize];
    for (;;) {
        std::memset(piece, kUnread, sizeof piece);
        if (ks_stgets_s(piece, kPieceSize, stream) == nullptr) {
            return !line.empty();
        }
        // Mostly the piece ends with its line feed, before the NUL after it.
        const auto* feed = static_cast<const char*>(std::memchr(piece, '\n', kPieceSize - 1));
        const size_t length = feed != nullptr && feed[1] == '\0'
                                  ? static_cast<size_t>(feed - piece) + 1
                                  : PieceLength(piece);
        if (length == 0) {
            return !line.empty();
        }
        line.append(piece, length);
        if (line.back() == '\n') {
            line.pop_back();
            // Sources travel between systems: a string stream, or a line
            // whose NUL bytes hid its end from the text mode, may still hold
            // the carriage return.
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return true;
        }
    }
}

}  // namespace ks::cobol
