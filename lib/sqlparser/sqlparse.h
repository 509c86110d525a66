// The SQL engine's parsers: a request text (one or more statements separated
// by ";") becomes one parse tree per statement (tree/parsetree.h).
//
// Errors are registered in the caller's queue ("42000", native -1) and never
// stop a parse: a production goes on with the tokens it finds, so one bad
// statement may leave several messages, and the caller decides by the
// queue's code. Nothing here throws.
#pragma once

#include "lib/base/containers/handle.h"
#include "lib/base/memory/heap.h"
#include "lib/base/containers/list.h"
#include "lib/dbc/sqllexer/lexer.h"
#include "lib/dbc/messages/types.h"
#include "lib/sqlparser/parsetree.h"

namespace ks::sql::parser {
struct TokenBuffer;
}

struct SQL_PARSE_CONTEXT_S {
    DBCTOKEN_S token;  // the current token (256-character text buffer)
    DBCHANDLE hscan;
};

// One context serves every statement of a request, so dynamic parameters are
// numbered from 1 across the whole text.
struct DM_PARSE_CONTEXT_S {
    SQL_PARSE_CONTEXT_S header;
    int imarker;  // number of the last dynamic parameter
    ks::sql::parser::TokenBuffer* tokens;
};

// A context in `Heap` (with its token and text buffer); null with "HY001".
// Its scan is set by the caller (SQLParseS does).
DM_PARSE_CONTEXT_S* DMAllocParseContextS(DBCHANDLE hMsgQueue, KSHEAP Heap);

// Parse one statement from its first token (the statement keyword) and leave
// the context on the first token after it. Null only when the tree record
// cannot be had.
SQL_PARSE_TREE_S* DMParseDeleteS(DBCHANDLE hMsgQueue, KSHEAP Heap, DM_PARSE_CONTEXT_S* Parse);
SQL_PARSE_TREE_S* DMParseInsertS(DBCHANDLE hMsgQueue, KSHEAP Heap, DM_PARSE_CONTEXT_S* Parse);
SQL_PARSE_TREE_S* DMParseSelectS(DBCHANDLE hMsgQueue, KSHEAP Heap, DM_PARSE_CONTEXT_S* Parse);
SQL_PARSE_TREE_S* DMParseUpdateS(DBCHANDLE hMsgQueue, KSHEAP Heap, DM_PARSE_CONTEXT_S* Parse);
SQL_PARSE_TREE_S* DDParseCreateTableS(DBCHANDLE hMsgQueue, KSHEAP Heap, DM_PARSE_CONTEXT_S* Parse);
SQL_PARSE_TREE_S* DDParseDropTableS(DBCHANDLE hMsgQueue, KSHEAP Heap, DM_PARSE_CONTEXT_S* Parse);

// The process's lexer environment over the engine's keyword table, made on
// first use and kept until the process ends.
DBCHANDLE SQLGetScanEnvS(DBCHANDLE hMsgQueue);

// A new parse context in `Heap`.
DM_PARSE_CONTEXT_S* SQLGetParseContextS(DBCHANDLE hMsgQueue, KSHEAP Heap);

// The tree of the statement at the current token, by its first word (CREATE,
// DROP, DELETE, INSERT, SELECT, UPDATE); otherwise "Missing statement " and
// null.
SQL_PARSE_TREE_S* SQLGetParseTreeS(DBCHANDLE hMsgQueue, KSHEAP Heap, DM_PARSE_CONTEXT_S* Parse);

// Every statement of the text in `Stream`: a list (in `Heap`) of
// SQL_PARSE_TREE_S*, a null entry for a statement that has none; null when
// the list, context or scan cannot be made. "IgnoreCRLF" of `Attributes`
// (NUL-terminated, may be null) is applied to the scan.
KSLIST SQLParseS(DBCHANDLE hMsgQueue, KSHEAP Heap, KSHANDLE Stream, const KSTCHAR_T* Attributes);
