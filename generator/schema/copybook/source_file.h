// COBOL sources and copybooks read through the foundation's streams: files
// opened for reading as text, delivered one whole physical line at a time.
#pragma once

#include <memory>
#include <string>

#include "lib/base/containers/stream.h"

namespace ks::cobol {

struct StreamCloser {
    void operator()(KSHANDLE stream) const { ks_stclose_s(stream); }
};
// A stream that is closed with its owner.
using StreamPtr = std::unique_ptr<void, StreamCloser>;

// The file opened for reading as text; null when it is no regular file or
// cannot be opened.
StreamPtr OpenSourceFile(const std::string& path);

// True when `path` names a regular file that can be opened for reading.
bool IsReadableFile(const std::string& path);

// Reads the next physical line of `stream` whole, however long, without its
// line feed and without a carriage return in front of that. NUL bytes are
// kept. A last line without a line feed is still delivered. False at the
// end of the stream or on a read error.
bool ReadSourceLine(KSHANDLE stream, std::string& line);

}  // namespace ks::cobol
