// Parsing arbitrary bytes as a COBOL source, for the mutation test and the
// fuzz target: the parse must end, and what it yields must hold together.
#pragma once

#include <string>
#include <string_view>

namespace ks::cobol::test {

// Writes copybooks that copy themselves, copy each other, and plain ones
// into `dir`, for arbitrary sources to COPY.
void write_fuzz_copybooks(const std::string& dir);

// Parses `data` (its first byte picks the source format and the alignment of
// SYNCHRONIZED items) with `copybook_dir` as the copybook path. Returns what
// is wrong with the result, or an empty text.
std::string parse_arbitrary_source(std::string_view data, const std::string& copybook_dir);

}  // namespace ks::cobol::test
