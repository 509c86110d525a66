// The string functions that build or cut texts, and their lengths.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "lib/base/text/text.h"
#include "lib/base/text/whitespace.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/sqloperators/scalarfn.h"
#include "lib/sqloperators/scalarfn_call.h"

namespace ks::sql::scalar {

namespace {

// The part of `text` from 0-based `from` (clamped) of `count` characters
// (clamped; none when negative).
std::string_view Slice(std::string_view text, std::int64_t from, std::int64_t count) {
    std::int64_t size = static_cast<std::int64_t>(text.size());
    std::int64_t begin = std::clamp<std::int64_t>(from, 0, size);
    // The end is held between `begin` and the size, so the length below cannot be negative:
    // 'hello' from 3 for 10 ends at 5 and gives 'lo', and from 8 both ends are 5 and the slice is
    // empty.
    std::int64_t end =
        std::clamp<std::int64_t>(from + std::max<std::int64_t>(count, 0), begin, size);
    return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

// The 0-based start and the count of `count` characters from the 1-based
// position `start`: positions before 1 count in the length but hold nothing.
std::pair<std::int64_t, std::int64_t> Positions(std::int32_t start, std::int32_t count) {
    // Computed in 64 bits, as the lowest 32-bit start minus 1 would overflow.
    std::int64_t from = std::int64_t{start} - 1;
    std::int64_t n = count;
    if (from < 0) {
        // Start -1 with 5 characters covers positions -1 to 3, so `n` becomes 5 - 2 = 3 from the
        // first character. The count can turn negative, which Slice takes as none.
        n += from;
        from = 0;
    }
    return {from, n};
}

void Copy(char* out, std::string_view text) {
    // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
    if (!text.empty()) {
        std::memcpy(out, text.data(), text.size());
    }
}

void Ascii(const Call& call) {
    std::string_view text = call.Text(0);
    auto first = std::find_if(text.begin(), text.end(), [](char c) { return c != ' '; });
    if (first != text.end()) {
        // The cast keeps bytes above 127 positive: 0xE9 gives 233, not -23. A text that is empty
        // or all blanks sets no result.
        call.SetInteger(static_cast<unsigned char>(text.front()));
    }
}

void CaseMapped(const Call& call, bool upper) {
    std::string_view text = call.Text(0);
    char* out = call.NewText(text.size());
    if (out != nullptr) {
        // The mapping works in place, so the text is copied first and the argument stays as it is.
        Copy(out, text);
        auto length = static_cast<std::int32_t>(text.size());
        upper ? ks_toupperbuf_s(out, length) : ks_tolowerbuf_s(out, length);
    }
}

void Concat(const Call& call) {
    std::string_view a = call.Text(0);
    std::string_view b = call.Text(1);
    // The sum is taken in 64 bits, so NewText sees the true length even for two very long texts.
    char* out = call.NewText(std::uint64_t{a.size()} + b.size());
    if (out != nullptr) {
        Copy(out, a);
        Copy(out + a.size(), b);
    }
}

// INSERT(s, start, length, s2): s with `length` characters from `start`
// replaced by s2; the characters to replace are those of s among them.
void Insert(const Call& call) {
    std::int32_t start = 0;
    std::int32_t length = 0;
    if (!call.ReadInteger(1, &start) || !call.ReadInteger(2, &length)) {
        return;
    }
    std::string_view s = call.Text(0);
    std::string_view s2 = call.Text(3);
    // 'abcdef' with start 3 and length 2 splits into 'ab', 'cd' and 'ef', and only the middle is
    // dropped. With a start past the end the head is the whole text, the rest is empty, and s2 is
    // appended.
    auto [from, count] = Positions(start, length);
    std::string_view head = Slice(s, 0, from);
    // Starts where the head really ended rather than at `from`, so the three pieces always join up
    // and the substr below stays within the text.
    std::string_view cut = Slice(s, static_cast<std::int64_t>(head.size()), count);
    std::string_view tail = s.substr(head.size() + cut.size());
    char* out = call.NewText(std::uint64_t{head.size()} + s2.size() + tail.size());
    if (out != nullptr) {
        Copy(out, head);
        Copy(out + head.size(), s2);
        Copy(out + head.size() + s2.size(), tail);
    }
}

void LeftOrRight(const Call& call, bool left) {
    std::int32_t n = 0;
    if (!call.ReadInteger(1, &n)) {
        return;
    }
    std::string_view text = call.Text(0);
    // Clamping first keeps the start for RIGHT from going below zero: 2 characters of 'hello'
    // start at 5 - 2 = 3, and a count of 9 gives the whole text.
    std::int64_t count = std::clamp<std::int64_t>(n, 0, static_cast<std::int64_t>(text.size()));
    call.SetView(left ? Slice(text, 0, count)
                      : Slice(text, static_cast<std::int64_t>(text.size()) - count, count));
}

void Repeat(const Call& call) {
    std::int32_t n = 0;
    if (!call.ReadInteger(1, &n)) {
        return;
    }
    std::string_view text = call.Text(0);
    // An empty text counts as zero times, which spares a loop of up to two billion empty copies.
    // Negative counts also give an empty text.
    std::uint64_t times = n > 0 && !text.empty() ? static_cast<std::uint64_t>(n) : 0;
    char* out = call.NewText(text.size() * times);
    for (std::uint64_t i = 0; out != nullptr && i < times; ++i) {
        Copy(out + i * text.size(), text);
    }
}

void Space(const Call& call) {
    std::int32_t n = 0;
    if (!call.ReadInteger(0, &n)) {
        return;
    }
    // A negative count gives an empty text, not an error.
    std::uint64_t length = n > 0 ? static_cast<std::uint64_t>(n) : 0;
    char* out = call.NewText(length);
    if (out != nullptr) {
        std::memset(out, ' ', static_cast<std::size_t>(length));
    }
}

void Char(const Call& call) {
    std::int32_t code = 0;
    if (!call.ReadInteger(0, &code)) {
        return;
    }
    char* out = call.NewText(1);
    if (out != nullptr) {
        // Only the low eight bits of the code are kept: 321 gives 65, the letter A, and -1 gives
        // byte 255.
        out[0] = static_cast<char>(static_cast<unsigned char>(static_cast<std::uint32_t>(code)));
    }
}

// SUBSTRING(s, start, n): the characters at positions start to start+n-1
// that the text has.
void Substring(const Call& call) {
    std::int32_t start = 0;
    std::int32_t n = 0;
    if (!call.ReadInteger(1, &start) || !call.ReadInteger(2, &n)) {
        return;
    }
    // Start 0 with 3 characters of 'hello' becomes 2 characters from the first, so 'he'.
    auto [from, count] = Positions(start, n);
    call.SetView(Slice(call.Text(0), from, count));
}

void Ltrim(const Call& call) {
    std::string_view text = call.Text(0);
    auto first =
        std::find_if(text.begin(), text.end(), [](char c) { return !ks::text::IsWhiteSpace(c); });
    // When all is white space `first` is the end, and the result is the empty text.
    call.SetView(text.substr(static_cast<std::size_t>(first - text.begin())));
}

void Rtrim(const Call& call) {
    std::string_view text = call.Text(0);
    // Uses the same measure as LENGTH, so LENGTH of a text is the size of its RTRIM.
    DBCLEN trimmed = DBCStrLenS(text.data(), static_cast<DBCLEN>(text.size()));
    call.SetView(text.substr(0, static_cast<std::size_t>(trimmed)));
}

// The functions whose numeric arguments are their first or only ones.
bool TakesNumberFirst(int code) {
    return code == kFnChar || code == kFnSpace;
}

// Lengths that answer 0 (not null) for a null text.
bool CountsNullAsEmpty(int code) {
    return code == kFnCharLength || code == kFnBitLength;
}

void Lengths(const Call& call, int code) {
    std::string_view text = call.Text(0);
    switch (code) {
        case kFnBitLength:
            // Widened before multiplying, as the bits of a text of 300,000,000 bytes no longer fit
            // 32 bits.
            call.SetWideInteger(static_cast<std::int64_t>(text.size()) * 8);
            break;
        case kFnLength:
            call.SetInteger(DBCStrLenS(text.data(), static_cast<DBCLEN>(text.size())));
            break;
        default:  // CHAR_LENGTH, OCTET_LENGTH
            call.SetWideInteger(static_cast<std::int64_t>(text.size()));
            break;
    }
}

}  // namespace

void StringFunction(const Call& call, int code) {
    // Has to come before the general null test, which would turn these two lengths into null.
    // LENGTH and OCTET_LENGTH do give null.
    if (call.IsNull(0) && CountsNullAsEmpty(code)) {
        call.SetInteger(0);
        return;
    }
    if (call.AnyNull()) {
        call.SetNull();
        return;
    }
    // CHAR and SPACE leave here because the test below demands a text as the first argument.
    if (TakesNumberFirst(code)) {
        code == kFnChar ? Char(call) : Space(call);
        return;
    }
    // Only CONCAT and INSERT take a second text, at index 1 and 3. The functions read it through
    // Text without testing it again; their numbers are checked by ReadInteger.
    bool texts = call.IsChar(0) && (code != kFnConcat || call.IsChar(1)) &&
                 (code != kFnInsert || call.IsChar(3));
    if (!texts) {
        return;  // undefined
    }
    switch (code) {
        case kFnAscii:
            Ascii(call);
            break;
        case kFnBitLength:
        case kFnCharLength:
        case kFnLength:
        case kFnOctetLength:
            Lengths(call, code);
            break;
        case kFnConcat:
            Concat(call);
            break;
        case kFnInsert:
            Insert(call);
            break;
        case kFnLcase:
        case kFnUcase:
            CaseMapped(call, code == kFnUcase);
            break;
        case kFnLeft:
        case kFnRight:
            LeftOrRight(call, code == kFnLeft);
            break;
        case kFnLtrim:
            Ltrim(call);
            break;
        case kFnRtrim:
            Rtrim(call);
            break;
        case kFnRepeat:
            Repeat(call);
            break;
        case kFnSubstring:
            Substring(call);
            break;
        default:
            break;
    }
}

}  // namespace ks::sql::scalar
