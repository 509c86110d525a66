// Records behind the lexer's handles.
#pragma once

#include <string_view>

#include "lib/dbc/sqllexer/lexer.h"
#include "lib/dbc/sqllexer/lexer_dialect.h"
#include "lib/dbc/sqllexer/lexer_keywordlist.h"

namespace ks::dbc::lexer {

// A keyword environment. The engine's environments own their heap and look
// words up in the index; the embedded-SQL form keeps a record without an
// index in the scan's heap and searches the table in order.
struct tagENVDATA {
    KSHEAP heap;                   // own heap (null in the embedded-SQL form)
    const DBCKEYWORD_S* keywords;  // the caller's table, not copied
    const KeywordIndex* keywordindex;  // over the table's entries (owned), or null
    const KSTCHAR_T* reserved;     // the caller's comma-separated list, not copied
};
using ENVDATA = tagENVDATA;
using PENVDATA = tagENVDATA*;

struct tagSCAN {
    PENVDATA envdata;     // may be null: nothing is a keyword
    KSHANDLE stream;      // the source text
    DBCLEN position;      // stream position before the current token's separators
    DBCBOOL ftrunc;       // the current token overflowed its buffer
    DBCBOOL ignore_crlf;  // line-end characters are dropped from the input
    int brackets;         // 1: "[" opens a bracketed identifier
    DBCBOOL keep_case;    // regular names keep their letter case
    DBCBOOL nul_reported;  // a NUL byte of the text has been refused
    const Dialect* dialect;
    // The embedded-SQL form owns its copy of the text and the stream over it.
    KSTCHAR_T* owned_text;
    int owns_stream;
};
using SCAN = tagSCAN;
using PSCAN = tagSCAN*;

// The keyword token type of `word`, or 0 when it is none.
int LookUpKeyword(const SCAN& scan, std::string_view word);

// Whether the running program's file title is "WINWORD", ignoring case.
bool ProgramTitleIsWinword();

}  // namespace ks::dbc::lexer
