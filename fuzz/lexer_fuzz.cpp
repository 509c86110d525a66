// Feeds arbitrary bytes to the lexer in every mode and checks that each token
// stays inside its buffer and that reading always moves forward.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/base/memory/heap.h"
#include "lib/base/containers/stream.h"
#include "lib/dbc/sqllexer/keywords.h"
#include "lib/dbc/sqllexer/lexer.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// A token's text must leave room for its terminator: with a capacity of 2 it holds one character
// at most. An end token is excused from the terminator check, but not from the two range checks.
void CheckToken(const DBCTOKEN_S& token, DBCLEN size) {
    Check(token.cstring >= 0 && token.cstring < token.cstringmax);
    Check(token.string[token.cstring] == '\0' || token.type == DBC_TOKEN_END);
    Check(token.pos >= 0 && token.pos <= size);
}

// Reads every token of one scan; `mode` 0 tokens, 1 characters, 2 COBOL names.
void ReadAll(DBCHANDLE queue, DBCHANDLE scan, DBCLEN size, DBCLEN capacity, int mode) {
    std::vector<char> text(static_cast<size_t>(capacity));
    DBCTOKEN_S token{-1, 0, 0, 0, capacity, text.data()};
    DBCLEN last_pos = -1;
    // Positions must rise strictly from -1 and stay within size, so a sound scan needs at most
    // size + 2 calls. The bound is looser than that and still stops a lexer that never ends.
    for (DBCLEN n = 0; n <= 2 * size + 2; ++n) {
        if (mode == 1) {
            DBCGetSqlCharacterS(queue, scan, &token);
        } else {
            DBCGetSqlHostLanguageTokenS(
                queue, scan, &token, mode == 2 ? DBC_HOST_LANGUAGE_COBOL : DBC_HOST_LANGUAGE_NONE);
        }
        CheckToken(token, size);
        char description[32];
        // The keyword's text is not checked. The call is there to run the lookup for whatever type
        // came out, and messages are freed each round so that they don't pile up.
        DBCGetSqlKeywordS(queue, scan, token.type, description, sizeof(description));
        DBCFreeMsgsS(queue);
        // An end token that still carries text counts as an ordinary token and must advance too.
        // Only an empty one finishes the scan, and it must stand exactly at the end of the input.
        if (token.type == DBC_TOKEN_END && token.cstring == 0) {
            Check(token.pos == size);
            return;
        }
        Check(token.pos > last_pos);
        last_pos = token.pos;
    }
    Check(false);  // more tokens than characters: the lexer stood still
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 4096) {
        return 0;
    }
    const std::uint8_t options = data[0];
    std::string sql(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto length = static_cast<DBCLEN>(sql.size());
    // The options overlap, since the mode takes all bits from the third up. For example, 0x45
    // gives capacity 16, mode 17 % 3 = 2 (COBOL names) and brackets on.
    const DBCLEN capacity = (options & 0x03) == 0 ? 2 : (options & 0x03) == 1 ? 16 : 256;
    const int mode = (options >> 2) % 3;

    static DBCHANDLE env = DBCScanCreateEnvironmentS(nullptr, ks::dbc::kSqlKeywords, "USERS,LOCK");
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    KSHEAP heap = ks_hpcreate(4096);

    KSHANDLE stream = ks_ststring_s(heap, sql.data(), sql.size());
    DBCHANDLE scan = DBCScanSqlS(queue, env, heap, stream);
    DBCSetScanAttrS(scan, DBC_SCAN_ATTR_BRACKETS, (options & 0x40) ? 1 : 0);
    ReadAll(queue, scan, length, capacity, mode);

    // Going back re-reads the same text.
    DBCSetScanPosS(scan, length / 2);
    // Each ReadAll starts again from -1, so the jump back is not taken for a lexer standing still.
    ReadAll(queue, scan, length, capacity, mode);
    char source[64];
    DBCGetScanSourceTextS(queue, scan, length / 3, length, source, sizeof(source));
    Check(std::strlen(source) < sizeof(source));
    DBCScanCloseS(queue, scan);
    ks_stclose_s(stream);

    const DBCKEYWORD_S classifier[] = {{"SELECT", 120}, {"INTO", 115}, {"", 0}};
    DBCHANDLE embedded = DBCScanSqlS(queue, heap, classifier, nullptr, sql.data(), length);
    DBCSetScanAttrS(embedded, DBC_SCAN_ATTR_KEEP_CASE, options & 0x80);
    ReadAll(queue, embedded, length, capacity, mode);
    DBCScanCloseS(queue, embedded);

    ks_hpdestroy(heap);
    DBCDestroyMsgQueueS(queue);
    return 0;
}
