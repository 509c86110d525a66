// Opening and closing scans, their attributes and positions.
#include <algorithm>
#include <cstring>

#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/sqllexer/lexer_reader.h"
#include "lib/dbc/messages/msgqueue.h"

using ks::dbc::lexer::ENVDATA;
using ks::dbc::lexer::PENVDATA;
using ks::dbc::lexer::PSCAN;
using ks::dbc::lexer::SCAN;

namespace {

// The record is zeroed before use, so a new scan starts at position 0 with no owned text or
// stream, and the two opening functions set only what differs. Dialects are shared constants, so
// the pointer is never freed with the scan. Null means the allocation failed.
PSCAN AllocScan(DBCHANDLE hMsgQueue, KSHEAP Heap, const ks::dbc::lexer::Dialect& dialect) {
    auto* scan = static_cast<PSCAN>(DBCAllocS(hMsgQueue, Heap, sizeof(SCAN)));
    if (scan != nullptr) {
        *scan = SCAN{};
        scan->dialect = &dialect;
    }
    return scan;
}

// What the embedded-SQL form allocates besides the scan: the stream, the copy
// of the text and the keyword record.
void FreeOwnedSource(KSHANDLE stream, KSTCHAR_T* text, PENVDATA env) {
    // The stream reads from `text`, so it is closed before the text is freed. After a failed open
    // some of the three pointers can be null.
    if (stream != nullptr) {
        ks::dbc::lexer::SourceClose(stream);
    }
    DBCFreeS(text);
    DBCFreeS(env);
}

void RegisterInvalidArgument(DBCHANDLE hMsgQueue) {
    DBCRegisterMsgS(hMsgQueue, "HY009", 0, DBC_ERROR, nullptr);
}

}  // namespace

// This form borrows: `owns_stream` stays 0, so closing the scan frees only the scan record. The
// caller keeps the stream and environment alive until then and disposes of them itself.
DBCHANDLE DBCScanSqlS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv, KSHEAP Heap, KSHANDLE Stream) {
    PSCAN scan = AllocScan(hMsgQueue, Heap, ks::dbc::lexer::kEngineDialect);
    if (scan == nullptr) {
        return nullptr;
    }
    scan->envdata = static_cast<PENVDATA>(hEnv);
    scan->stream = Stream;
    return scan;
}

// This form copies the text, so the caller's buffer may go away once the call returns. The keyword
// table and reserved list are only pointed to and must outlive the scan.
DBCHANDLE DBCScanSqlS(DBCHANDLE hMsgQueue, KSHEAP Heap, const DBCKEYWORD_S* Keywords,
                      const KSTCHAR_T* Reserved, const KSTCHAR_T* Text, DBCLEN Length) {
    const DBCLEN length = DBCLengthS(Text, Length);
    PSCAN scan = AllocScan(hMsgQueue, Heap, ks::dbc::lexer::kEmbeddedDialect);
    auto* env = static_cast<PENVDATA>(DBCAllocS(hMsgQueue, Heap, sizeof(ENVDATA)));
    auto* text =
        static_cast<KSTCHAR_T*>(DBCAllocS(hMsgQueue, Heap, static_cast<size_t>(length) + 1));
    // The stream is opened over the still unfilled buffer, and the bytes go in further down.
    // Nothing may read the stream before that copy.
    void* stream = text == nullptr ? nullptr
                                   : ks::dbc::NullAsNoMemory(
                                         hMsgQueue, ks::dbc::lexer::SourceOverText(
                                                        Heap, text, static_cast<size_t>(length)));
    // All allocations are tried first and tested together, so one cleanup path serves every
    // partial failure.
    if (scan == nullptr || env == nullptr || stream == nullptr) {
        FreeOwnedSource(stream, text, env);
        DBCFreeS(scan);
        return nullptr;
    }
    // An empty text may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (length > 0) {
        std::memcpy(text, Text, static_cast<size_t>(length));
    }
    text[length] = '\0';
    *env = ENVDATA{nullptr, Keywords, nullptr, Reserved};
    scan->envdata = env;
    scan->stream = stream;
    scan->owned_text = text;
    // Tells DBCScanCloseS to free the stream, the text copy and the keyword record along with the
    // scan.
    scan->owns_stream = 1;
    return scan;
}

// A null scan is accepted. The result is the queue's code, so it can reflect messages registered
// before this call.
DBCRETURN DBCScanCloseS(DBCHANDLE hMsgQueue, DBCHANDLE hScan) {
    if (auto* scan = static_cast<PSCAN>(hScan)) {
        if (scan->owns_stream) {
            FreeOwnedSource(scan->stream, scan->owned_text, scan->envdata);
        }
        DBCFreeS(scan);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

namespace {

// A null scan, an unknown attribute or one that the program or dialect does not allow is ignored
// without a message, as there is no queue to report to.
void SetScanAttribute(DBCHANDLE hScan, int fAttribute, int vAttribute) {
    auto* scan = static_cast<PSCAN>(hScan);
    if (scan == nullptr) {
        return;
    }
    switch (fAttribute) {
        case DBC_SCAN_ATTR_IGNORE_CRLF:
            // Kept for one word processor that breaks lines inside words.
            if (ks::dbc::lexer::ProgramTitleIsWinword()) {
                scan->ignore_crlf = vAttribute != 0;
            }
            break;
        case DBC_SCAN_ATTR_KEEP_CASE:
            if (scan->dialect->honours_keep_case) {
                scan->keep_case = vAttribute != 0;
            }
            break;
        case DBC_SCAN_ATTR_BRACKETS:
            scan->brackets = vAttribute;
            break;
        default:
            break;
    }
}

}  // namespace

void DBCSetScanAttrS(DBCHANDLE hScan, int fAttribute, int vAttribute) {
    ks::GuardVoidEntry([&] { SetScanAttribute(hScan, fAttribute, vAttribute); });
}

// The position lies before the separators of the current token, so passing it to DBCSetScanPosS
// makes the next read deliver the same token again.
DBCLEN DBCGetScanPosS(DBCHANDLE hScan) {
    const auto* scan = static_cast<PSCAN>(hScan);
    return scan != nullptr ? scan->position : 0;
}

// Only the stream moves. DBCGetScanPosS goes on returning the old position until the next token or
// character is read.
void DBCSetScanPosS(DBCHANDLE hScan, DBCLEN Pos) {
    if (auto* scan = static_cast<PSCAN>(hScan)) {
        ks::dbc::lexer::SourceSeek(scan->stream, Pos);
    }
}

DBCRETURN DBCGetScanSourceTextS(DBCHANDLE hMsgQueue, DBCHANDLE hScan, DBCLEN Start, DBCLEN Length,
                                KSTCHAR_T* Buffer, DBCLEN cBufferMax) {
    auto* scan = static_cast<PSCAN>(hScan);
    if (scan == nullptr || Length < 0 || cBufferMax < 0 || (Buffer == nullptr && cBufferMax > 0)) {
        RegisterInvalidArgument(hMsgQueue);
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // Without room for even the terminator nothing is written, and `Buffer` may be null here.
    if (cBufferMax == 0) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // One byte is kept for the terminator: Length 10 with a buffer of 5 gives 4 wanted bytes.
    const DBCLEN wanted = std::min(Length, cBufferMax - 1);
    // Copying moves the shared stream, so its place is saved here and restored at the end;
    // otherwise the next token would be read from the wrong spot.
    const DBCLEN saved = ks::dbc::lexer::SourceTell(scan->stream);
    Buffer[0] = '\0';
    DBCLEN copied = 0;
    if (ks::dbc::lexer::SourceSeek(scan->stream, Start)) {
        // Line by line: each read stops after a line feed.
        while (copied < wanted &&
               ks::dbc::lexer::SourceGets(scan->stream, Buffer + copied, wanted - copied + 1)) {
            // The count passed to SourceGets includes the terminator. With 10 bytes wanted and a
            // first line of 4, the next call gets 10 - 4 + 1 = 7 and overwrites the previous NUL.
            copied += static_cast<DBCLEN>(std::strlen(Buffer + copied));
        }
    }
    Buffer[copied] = '\0';
    ks::dbc::lexer::SourceSeek(scan->stream, saved);
    return DBCGetMsgCodeS(hMsgQueue);
}
