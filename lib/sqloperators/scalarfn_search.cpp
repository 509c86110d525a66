// The functions that search a text: POSITION, LOCATE, OCCURRENCES, REPLACE.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "lib/dbc/values/value_access.h"
#include "lib/sqloperators/scalarfn.h"
#include "lib/sqloperators/scalarfn_call.h"

namespace ks::sql {

// Finds, counts and replaces one text within another, byte by byte, with positions that count from
// 1 and 0 for not found. SearchFunction picks the operation, and Locate, Count and Replace share
// Find, which works from 0. This function answers POSITION alone and takes the text first and the
// part second; a null pointer, a value that is not a text, or an empty text or part gives 0.
DBCLEN PositionFunction(const DBCVALUE* value1, const DBCVALUE* value2) {
    if (value1 == nullptr || value2 == nullptr || value1->type != DBC_VALUE_CHAR ||
        value2->type != DBC_VALUE_CHAR) {
        return 0;
    }
    std::string_view text = ks::dbc::CharsOf(*value1);
    std::string_view part = ks::dbc::CharsOf(*value2);
    if (text.empty() || part.empty()) {
        return 0;
    }
    std::size_t at = text.find(part);
    return at == std::string_view::npos ? 0 : static_cast<DBCLEN>(at + 1);
}

namespace scalar {

namespace {

// Where `part` first occurs in `text` at or after 0-based `from`.
std::size_t Find(std::string_view text, std::string_view part, std::size_t from) {
    // An empty part must not match: std::string_view would find it at `from` itself, and the loop
    // in Count would then never advance.
    if (part.empty() || from > text.size()) {
        return std::string_view::npos;
    }
    return text.find(part, from);
}

void Locate(const Call& call) {
    std::int32_t start = 1;
    // A missing or null start leaves the search at position 1.
    if (call.count() > 2 && !call.IsNull(2) && !call.ReadInteger(2, &start)) {
        return;
    }
    std::size_t from = start > 1 ? static_cast<std::size_t>(start) - 1 : 0;
    // The start moves only where the search begins, not how the position counts: 'a' in 'banana'
    // from 3 is found at 4.
    std::size_t at = Find(call.Text(1), call.Text(0), from);
    call.SetInteger(at == std::string_view::npos ? 0 : static_cast<std::int32_t>(at + 1));
}

// Non-overlapping occurrences of `part` in `text`, from the left.
std::uint64_t Count(std::string_view text, std::string_view part) {
    std::uint64_t count = 0;
    // Each search resumes after the whole match, so 'aa' occurs twice in 'aaaa' and once in 'aaa'.
    for (std::size_t at = Find(text, part, 0); at != std::string_view::npos;
         at = Find(text, part, at + part.size())) {
        ++count;
    }
    return count;
}

void Replace(const Call& call) {
    std::string_view text = call.Text(0);
    // With nothing to look for, or no text to put in its place, the text is returned unchanged
    // rather than as null.
    if (!call.IsChar(1) || !call.IsChar(2) || call.Text(1).empty() || text.empty()) {
        call.SetView(text);
        return;
    }
    std::string_view from = call.Text(1);
    std::string_view to = call.Text(2);
    std::uint64_t found = Count(text, from);
    if (found == 0) {
        call.SetView(text);
        return;
    }
    // The buffer is sized exactly before anything is written. Matches do not overlap, so the
    // subtraction cannot go below zero: 'banana' with 'an' replaced by 'x' takes 6 - 4 + 2 = 4,
    // for 'bxxa'.
    std::uint64_t length = text.size() - found * from.size() + found * to.size();
    char* out = call.NewText(length);
    std::size_t done = 0;
    // Must step through the same matches as Count, or the writes would not fit the length reserved
    // above.
    for (std::size_t at = Find(text, from, 0); out != nullptr && at != std::string_view::npos;
         at = Find(text, from, at + from.size())) {
        std::string_view before = text.substr(done, at - done);
        out = std::copy(before.begin(), before.end(), out);
        out = std::copy(to.begin(), to.end(), out);
        done = at + from.size();
    }
    if (out != nullptr) {
        std::string_view rest = text.substr(done);
        std::copy(rest.begin(), rest.end(), out);
    }
}

}  // namespace

void SearchFunction(const Call& call, int code) {
    if (code == kFnReplace) {
        if (call.IsNull(0)) {
            call.SetNull();
        } else if (call.IsChar(0)) {
            Replace(call);
        }
        return;
    }
    if (code == kFnPosition) {
        // The part is the first argument of the call but the second of PositionFunction, hence the
        // swap.
        call.SetInteger(PositionFunction(&call.Arg(1), &call.Arg(0)));
        return;
    }
    // An argument that is not a text answers 0 for LOCATE and OCCURRENCES, not null.
    if (!call.IsChar(0) || !call.IsChar(1)) {
        call.SetInteger(0);
    } else if (code == kFnLocate) {
        Locate(call);
    } else {
        call.SetWideInteger(static_cast<std::int64_t>(Count(call.Text(1), call.Text(0))));
    }
}

}  // namespace scalar

}  // namespace ks::sql
