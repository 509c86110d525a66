// The parse entry: a request text into one parse tree per statement.
#include <cstring>
#include <mutex>

#include "lib/base/platform/entryguard.h"
#include "lib/dbc/strings/attr.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/dbclist.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/sqllexer/keywords.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sqlparser/parser.h"

namespace {

using ks::sql::parser::Token;
using ks::sql::parser::TokenBuffer;

// Turns a request text into a list with one parse result per statement, the statements being
// separated by semicolons. SQLParseS gets the keyword environment shared by the process, a context
// on the caller's heap and a scan of the stream, sets the scan's attributes and then loops. Each
// round lets SQLGetParseTreeS choose the statement parser by the first token. The rounds are
// linked by the context's token index, which stands behind the statement when the loop looks for
// the semicolon. Syntax errors go to the message queue while the list is still returned, so
// callers have to look at both.
constexpr int kTokenTextCapacity = 256;

const Token& CurrentToken(DBCHANDLE queue, DM_PARSE_CONTEXT_S& parse) {
    return parse.tokens->At(queue, parse, parse.tokens->current);
}

bool IsKeyword(const char* keyword, const DBCATTR_S& pair) {
    return DBCStrCmpS(pair.keyword, pair.ckeyword, keyword, DBC_NTS) == 0;
}

// The last "IgnoreCRLF" of `attributes`: -1 when there is none, else 0 for
// "No" (ignoring line ends off) and 1 for any other value. A connection
// sends the same string with each of its statements: the last one read is
// remembered per thread, in a plain buffer: a thread's variable with a
// destructor makes every thread's end run it, which stalled threads ending at
// once under Wine. A longer string is read each time.
constexpr std::size_t kLastAttributesRoom = 1024;

int IgnoreCrlfSetting(DBCHANDLE queue, const KSTCHAR_T* attributes) {
    thread_local char last[kLastAttributesRoom];
    thread_local int last_setting = -1;
    thread_local bool known = false;
    // `known` must be tested first: until a string has been stored, `last` and `last_setting` hold
    // no answer.
    if (known && std::strcmp(last, attributes) == 0) {
        return last_setting;
    }
    DBCHANDLE pairs = DBCOpenAttributeStringS(queue, attributes, DBC_NTS);
    if (pairs == nullptr) {
        // A failed open is not remembered, so the next call with the same string tries again.
        return -1;
    }
    int setting = -1;
    while (const DBCATTR_S* pair = DBCNextAttributeS(queue, pairs)) {
        if (IsKeyword("IgnoreCRLF", *pair)) {
            // A later pair overwrites an earlier one: the values Yes and then No give 0.
            setting = DBCStrCmpS(pair->value, pair->cvalue, "No", DBC_NTS) == 0 ? 0 : 1;
        }
    }
    DBCCloseAttributeStringS(queue, pairs);
    const std::size_t length = std::strlen(attributes);
    // The terminator needs room too: 1023 characters are remembered, 1024 are not.
    known = length < kLastAttributesRoom;
    if (known) {
        std::memcpy(last, attributes, length + 1);
        last_setting = setting;
    }
    return setting;
}

void ApplyScanAttributes(DBCHANDLE queue, DBCHANDLE scan, const KSTCHAR_T* attributes) {
    if (attributes == nullptr) {
        return;
    }
    // -1 leaves the scan's own default in place. The attribute has to be set before the first
    // token is read, as tokens are taken from the scan on demand.
    if (const int setting = IgnoreCrlfSetting(queue, attributes); setting >= 0) {
        DBCSetScanAttrS(scan, DBC_SCAN_ATTR_IGNORE_CRLF, setting);
    }
}

}  // namespace

DM_PARSE_CONTEXT_S* DMAllocParseContextS(DBCHANDLE hMsgQueue, KSHEAP Heap) {
    return ks::GuardEntry(
        static_cast<DM_PARSE_CONTEXT_S*>(nullptr),
        [&]() -> DM_PARSE_CONTEXT_S* {
            auto* parse = static_cast<DM_PARSE_CONTEXT_S*>(
                DBCAllocS(hMsgQueue, Heap, sizeof(DM_PARSE_CONTEXT_S)));
            auto* text = static_cast<KSTCHAR_T*>(DBCAllocS(hMsgQueue, Heap, kTokenTextCapacity));
            auto* arena_memory = DBCAllocS(hMsgQueue, Heap, sizeof(ks::sql::TreeArena));
            auto* tokens_memory = DBCAllocS(hMsgQueue, Heap, sizeof(TokenBuffer));
            if (parse == nullptr || text == nullptr || arena_memory == nullptr ||
                tokens_memory == nullptr) {
                return nullptr;
            }
            text[0] = '\0';
            *parse = {};
            // Comes after the clearing of the whole record, which would wipe the buffer pointer
            // and its capacity again.
            parse->header.token = {DBC_TOKEN_END, 0, 0, 0, kTokenTextCapacity, text};
            // Arena and token buffer are built in place in heap memory, and the buffer keeps a
            // pointer to the arena, so both must live as long as the context.
            auto* arena = new (arena_memory) ks::sql::TreeArena(Heap);
            parse->tokens = new (tokens_memory) TokenBuffer{arena, {}, 0};
            return parse;
        },
        ks::dbc::ReportTo(hMsgQueue));
}

DM_PARSE_CONTEXT_S* SQLGetParseContextS(DBCHANDLE hMsgQueue, KSHEAP Heap) {
    return DMAllocParseContextS(hMsgQueue, Heap);
}

DBCHANDLE SQLGetScanEnvS(DBCHANDLE hMsgQueue) {
    // Made once for the process; a failed attempt (a queue that already held
    // an error, no memory) is not kept, so the next call tries again.
    static std::mutex making;
    static DBCHANDLE env = nullptr;
    // Held through the creation as well: of two threads arriving first together, one makes the
    // environment and the other waits and gets the same one.
    std::lock_guard hold(making);
    if (env == nullptr) {
        env = DBCScanCreateEnvironmentS(hMsgQueue, ks::dbc::kSqlKeywords, nullptr);
    }
    return env;
}

// Looks at the first token without consuming it, since the statement parser starts at that same
// token.
SQL_PARSE_TREE_S* SQLGetParseTreeS(DBCHANDLE hMsgQueue, KSHEAP Heap, DM_PARSE_CONTEXT_S* Parse) {
    if (Parse == nullptr || Parse->tokens == nullptr) {
        return nullptr;
    }
    const Token* token = ks::GuardEntry(
        static_cast<const Token*>(nullptr), [&] { return &CurrentToken(hMsgQueue, *Parse); },
        ks::dbc::ReportTo(hMsgQueue));
    // The guarded body yields the address of a reference, so null here means that reading the
    // token failed.
    if (token == nullptr) {
        return nullptr;
    }
    switch (token->type) {
        case DBC_KW_CREATE:
            return DDParseCreateTableS(hMsgQueue, Heap, Parse);
        case DBC_KW_DROP:
            return DDParseDropTableS(hMsgQueue, Heap, Parse);
        case DBC_KW_DELETE:
            return DMParseDeleteS(hMsgQueue, Heap, Parse);
        case DBC_KW_INSERT:
            return DMParseInsertS(hMsgQueue, Heap, Parse);
        case DBC_KW_SELECT:
            return DMParseSelectS(hMsgQueue, Heap, Parse);
        case DBC_KW_UPDATE:
            return DMParseUpdateS(hMsgQueue, Heap, Parse);
        default:
            // The unknown token stays current. Unless it is a semicolon or the end, SQLParseS
            // stops at it and reports additional characters as well.
            DBCRegisterMsgS(hMsgQueue, "42000", -1, DBC_ERROR, "Missing statement ", token->text);
            return nullptr;
    }
}

KSLIST SQLParseS(DBCHANDLE hMsgQueue, KSHEAP Heap, KSHANDLE Stream, const KSTCHAR_T* Attributes) {
    DBCHANDLE env = SQLGetScanEnvS(hMsgQueue);
    DM_PARSE_CONTEXT_S* parse = SQLGetParseContextS(hMsgQueue, Heap);
    KSLIST trees = DBCCreateListS(hMsgQueue, Heap);
    if (env == nullptr || parse == nullptr || trees == nullptr) {
        return nullptr;
    }
    DBCHANDLE scan = DBCScanSqlS(hMsgQueue, env, Heap, Stream);
    if (scan == nullptr) {
        return nullptr;
    }
    parse->header.hscan = scan;
    ApplyScanAttributes(hMsgQueue, scan, Attributes);
    const bool read = ks::GuardEntry(
        false,
        [&] {
            for (;;) {
                // The result is handed on even when it is null; one bad statement does not end the
                // loop if a semicolon follows it.
                DBCAppendListS(hMsgQueue, trees, SQLGetParseTreeS(hMsgQueue, Heap, parse));
                if (CurrentToken(hMsgQueue, *parse).type != DBC_TOKEN_SEMICOLON) {
                    break;
                }
                ++parse->tokens->current;
                // A semicolon at the very end opens no further statement: "SELECT ... ;" gives one
                // round. With ";;" the second semicolon starts a round of its own, which reports a
                // missing statement.
                if (CurrentToken(hMsgQueue, *parse).type == DBC_TOKEN_END) {
                    break;
                }
            }
            if (CurrentToken(hMsgQueue, *parse).type != DBC_TOKEN_END) {
                DBCRegisterMsgS(hMsgQueue, "42000", -1, DBC_ERROR,
                                "Additional characters found after the end of the SQL statement");
            }
            return true;
        },
        ks::dbc::ReportTo(hMsgQueue));
    // Reached after a failed read too, so the scan is closed on both paths. Clearing the handle
    // keeps the context from pointing at a closed scan.
    DBCScanCloseS(hMsgQueue, scan);
    parse->header.hscan = nullptr;
    return read ? trees : nullptr;
}
