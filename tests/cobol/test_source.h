// Sources of the COBOL front end's tests: a text in memory read through a
// string stream, or a file opened as the import opens it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "generator/schema/copybook/source_file.h"

namespace ks::cobol::test {

struct TestSource {
    std::vector<char> bytes;  // read in place by a string stream; outlives it
    StreamPtr stream;

    static TestSource text(std::string_view text) {
        TestSource source;
        source.bytes.assign(text.begin(), text.end());
        source.stream.reset(ks_ststring_s(nullptr, source.bytes.data(), source.bytes.size()));
        return source;
    }

    // A missing file reads as an empty text.
    static TestSource file(const std::string& path) {
        TestSource source;
        source.stream = OpenSourceFile(path);
        return source.stream ? std::move(source) : text("");
    }
};

}  // namespace ks::cobol::test
