// Reading a file with "\r\n" folded to "\n": characters, lines, blocks, whole texts.
#include "lib/base/text/lineends.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

namespace ks::os {
namespace {

// After a carriage return that ended what was read: true when a line feed
// follows (it is consumed), else the next byte is put back.
bool LineFeedFollows(std::FILE* file) {
    int next = std::fgetc(file);
    if (next == '\n') {
        return true;
    }
    if (next != EOF) {
        std::ungetc(next, file);
    }
    return false;
}

}  // namespace

int FoldedGetc(std::FILE* file) {
    int c = std::fgetc(file);
    if (c == '\r' && LineFeedFollows(file)) {
        return '\n';
    }
    return c;
}

char* FoldedGets(char* buffer, int size, std::FILE* file) {
    if (std::fgets(buffer, size, file) == nullptr) {
        return nullptr;
    }
    // A NUL byte in the line makes this length short of what was read; then
    // the last byte counted is neither the line feed nor the end of a full
    // buffer, and nothing is folded.
    std::size_t length = std::strlen(buffer);
    if (length >= 2 && buffer[length - 2] == '\r' && buffer[length - 1] == '\n') {
        buffer[length - 2] = '\n';
        buffer[length - 1] = '\0';
    } else if (length > 0 && length + 1 == static_cast<std::size_t>(size) &&
               buffer[length - 1] == '\r' && LineFeedFollows(file)) {
        // The buffer ran full between the two.
        buffer[length - 1] = '\n';
    }
    return buffer;
}

std::size_t FoldedRead(void* buffer, std::size_t element_size, std::size_t elements,
                       std::FILE* file) {
    if (element_size == 0 || elements == 0) {
        return 0;
    }
    if (elements > SIZE_MAX / element_size) {
        errno = EINVAL;
        return 0;
    }
    auto* bytes = static_cast<unsigned char*>(buffer);
    const std::size_t wanted = element_size * elements;
    std::size_t filled = 0;
    while (filled < wanted) {
        std::size_t got = std::fread(bytes + filled, 1, wanted - filled, file);
        if (got == 0) {
            break;
        }
        // Squeeze the new bytes in place; each dropped return makes room for
        // another read.
        const std::size_t end = filled + got;
        for (std::size_t i = filled; i < end; ++i) {
            unsigned char c = bytes[i];
            if (c == '\r') {
                if (i + 1 < end) {
                    if (bytes[i + 1] == '\n') {
                        continue;
                    }
                } else if (LineFeedFollows(file)) {
                    c = '\n';
                }
            }
            bytes[filled++] = c;
        }
    }
    return filled / element_size;
}

std::FILE* OpenFoldedText(const char* path) {
    return std::fopen(path, "rb");
}

std::optional<std::string> ReadFoldedText(const char* path) {
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> file(OpenFoldedText(path));
    if (!file) {
        return std::nullopt;
    }
    std::string text;
    char chunk[4096];
    for (std::size_t count; (count = FoldedRead(chunk, 1, sizeof chunk, file.get())) > 0;) {
        text.append(chunk, count);
    }
    if (std::ferror(file.get()) != 0) {
        errno = EIO;
        return std::nullopt;
    }
    return text;
}

}  // namespace ks::os
