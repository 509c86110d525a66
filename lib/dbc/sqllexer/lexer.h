// The SQL lexer: turns the characters of a stream into tokens for the
// recursive-descent parsers of the SQL engine, the ODBC file handler and the
// embedded-SQL run time.
//
// Keywords come from a table that the caller supplies. The engine's form
// (DBCScanCreateEnvironmentS + DBCScanSqlS over a stream) looks words up in
// a tree of the table; the embedded-SQL form (DBCScanSqlS over a text) looks
// them up in table order and speaks that run time's texts and rules. Every
// operation runs on the caller's thread and reports through the caller's
// message queue; errors never stop the lexer: the token is delivered as far
// as it was read and the caller checks the queue.
#pragma once

#include "lib/base/containers/handle.h"
#include "lib/base/memory/heap.h"
#include "lib/dbc/messages/types.h"

// One entry of a keyword table. A table ends with an entry whose name is
// null (or empty).
struct tagDBCKEYWORD {
    const KSTCHAR_T* name;
    int tokentype;
};
using DBCKEYWORD_S = tagDBCKEYWORD;
using PDBCKEYWORD_S = tagDBCKEYWORD*;

// A token, owned by the caller, who also supplies the text buffer.
struct tagDBCTOKEN {
    int type;           // token type (below), or a keyword's token type
    DBCLEN pos;         // stream position of the token's first character
    DBCLEN cstring;     // length of the text
    KSBYTE_T flags;     // DBC_TOKEN_FLAG_*
    DBCLEN cstringmax;  // capacity of `string`, the terminating NUL included
    KSTCHAR_T* string;  // the token text, NUL-terminated
};
using DBCTOKEN_S = tagDBCTOKEN;
using PDBCTOKEN_S = tagDBCTOKEN*;

// Token flags.
constexpr KSBYTE_T DBC_TOKEN_FLAG_SPACE_BEFORE = 0x01;  // first character read was white space
constexpr KSBYTE_T DBC_TOKEN_FLAG_DELIMITED = 0x02;     // a delimited name (embedded-SQL form)

// Token types.
constexpr int DBC_TOKEN_END = 0;  // end of statement, also after an illegal character
constexpr int DBC_TOKEN_PERCENT = 1;
constexpr int DBC_TOKEN_AMPERSAND = 2;
constexpr int DBC_TOKEN_LEFT_PAREN = 3;
constexpr int DBC_TOKEN_RIGHT_PAREN = 4;
constexpr int DBC_TOKEN_ASTERISK = 5;
constexpr int DBC_TOKEN_PLUS = 6;
constexpr int DBC_TOKEN_COMMA = 7;
constexpr int DBC_TOKEN_MINUS = 8;
constexpr int DBC_TOKEN_PERIOD = 9;
constexpr int DBC_TOKEN_SOLIDUS = 10;
constexpr int DBC_TOKEN_COLON = 11;
constexpr int DBC_TOKEN_SEMICOLON = 12;
constexpr int DBC_TOKEN_LESS = 13;
constexpr int DBC_TOKEN_EQUAL = 14;
constexpr int DBC_TOKEN_GREATER = 15;
constexpr int DBC_TOKEN_QUESTION = 16;
constexpr int DBC_TOKEN_LEFT_BRACKET = 17;
constexpr int DBC_TOKEN_RIGHT_BRACKET = 18;
constexpr int DBC_TOKEN_CIRCUMFLEX = 19;
constexpr int DBC_TOKEN_UNDERSCORE = 20;
constexpr int DBC_TOKEN_BAR = 21;
constexpr int DBC_TOKEN_LEFT_BRACE = 22;
constexpr int DBC_TOKEN_RIGHT_BRACE = 23;
constexpr int DBC_TOKEN_LEFT_BRACKET_TRIGRAPH = 24;   // ??(
constexpr int DBC_TOKEN_RIGHT_BRACKET_TRIGRAPH = 25;  // ??)
constexpr int DBC_TOKEN_NOT_EQUAL = 26;               // <>
constexpr int DBC_TOKEN_GREATER_EQUAL = 27;           // >=
constexpr int DBC_TOKEN_LESS_EQUAL = 28;              // <=
constexpr int DBC_TOKEN_CONCAT = 29;                  // ||
constexpr int DBC_TOKEN_ARROW = 30;                   // ->
constexpr int DBC_TOKEN_DOUBLE_COLON = 31;            // ::
// Expected types of a consume only: either form of a bracket.
constexpr int DBC_TOKEN_ANY_LEFT_BRACKET = 32;
constexpr int DBC_TOKEN_ANY_RIGHT_BRACKET = 33;
// Character mode.
constexpr int DBC_TOKEN_SPACE = 34;
constexpr int DBC_TOKEN_DOUBLE_QUOTE = 35;
constexpr int DBC_TOKEN_QUOTE = 36;
constexpr int DBC_TOKEN_BOOLEAN_LITERAL = 37;    // TRUE, FALSE, UNKNOWN
constexpr int DBC_TOKEN_CHARACTER_LITERAL = 38;  // '...' and N'...'
constexpr int DBC_TOKEN_BIT_LITERAL = 39;        // B'...'
constexpr int DBC_TOKEN_HEX_LITERAL = 40;        // X'...'
constexpr int DBC_TOKEN_IDENTIFIER = 41;
constexpr int DBC_TOKEN_DELIMITED_IDENTIFIER = 42;  // "..." or, with brackets on, [...]
constexpr int DBC_TOKEN_DATE_LITERAL = 43;
constexpr int DBC_TOKEN_TIME_LITERAL = 44;
constexpr int DBC_TOKEN_TIMESTAMP_LITERAL = 45;
constexpr int DBC_TOKEN_EXACT_NUMERIC = 46;        // digits with a point
constexpr int DBC_TOKEN_APPROXIMATE_NUMERIC = 47;  // with an exponent
constexpr int DBC_TOKEN_LOB_LENGTH = 48;           // digits followed by K, M or G
constexpr int DBC_TOKEN_MULTIPLIER = 49;           // the word K, M or G
constexpr int DBC_TOKEN_UNSIGNED_INTEGER = 50;
constexpr int DBC_TOKEN_ESCAPE_START = 51;  // --(*
constexpr int DBC_TOKEN_ESCAPE_END = 52;    // *)--
constexpr int DBC_TOKEN_BINARY_NUMBER = 53;
constexpr int DBC_TOKEN_OTHER_CHARACTER = 54;  // character mode
constexpr int DBC_TOKEN_COBOL_DATA_NAME = 55;
// Keywords have the token types of their table, from here on.
constexpr int DBC_TOKEN_FIRST_KEYWORD = 100;

// Scan attributes of DBCSetScanAttrS.
constexpr int DBC_SCAN_ATTR_IGNORE_CRLF = 1;  // only when the program's title is "WINWORD"
constexpr int DBC_SCAN_ATTR_KEEP_CASE = 2;    // embedded-SQL form only
constexpr int DBC_SCAN_ATTR_BRACKETS = 5;     // the value 1 makes "[" open a name

// Host languages of DBCGetSqlHostLanguageTokenS.
constexpr int DBC_HOST_LANGUAGE_NONE = 0;
constexpr int DBC_HOST_LANGUAGE_COBOL = 3;

// ---- keyword environments ----

// An environment over the caller's keyword table and comma-separated list of
// reserved words (both kept, not copied), in a heap of its own; null on
// failure.
DBCHANDLE DBCScanCreateEnvironmentS(DBCHANDLE hMsgQueue, const DBCKEYWORD_S* Keywords,
                                    const KSTCHAR_T* Reserved);
// Destroys the environment; null is accepted. Scans on it must be closed.
DBCRETURN DBCScanFreeEnvironmentS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv);

// ---- scans ----

// A scan of `Stream` in `Heap`; without an environment nothing is a keyword.
DBCHANDLE DBCScanSqlS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv, KSHEAP Heap, KSHANDLE Stream);
// The embedded-SQL form: a scan of a copy of `Text` (`Length` characters or
// DBC_NTS) in `Heap`, with `Keywords` searched in table order and an optional
// comma-separated list of reserved words.
DBCHANDLE DBCScanSqlS(DBCHANDLE hMsgQueue, KSHEAP Heap, const DBCKEYWORD_S* Keywords,
                      const KSTCHAR_T* Reserved, const KSTCHAR_T* Text, DBCLEN Length);
// Frees the scan; null is accepted.
DBCRETURN DBCScanCloseS(DBCHANDLE hMsgQueue, DBCHANDLE hScan);

void DBCSetScanAttrS(DBCHANDLE hScan, int fAttribute, int vAttribute);

// Stream position where reading of the current token began, before its
// separators; 0 without a scan.
DBCLEN DBCGetScanPosS(DBCHANDLE hScan);
// Repositions the scan; the next token is read from `Pos`.
void DBCSetScanPosS(DBCHANDLE hScan, DBCLEN Pos);
// Copies up to `Length` characters of source text from position `Start` into
// `Buffer` (at most cBufferMax - 1 and a NUL) and restores the position.
DBCRETURN DBCGetScanSourceTextS(DBCHANDLE hMsgQueue, DBCHANDLE hScan, DBCLEN Start, DBCLEN Length,
                                KSTCHAR_T* Buffer, DBCLEN cBufferMax);

// ---- tokens ----

DBCRETURN DBCGetSqlTokenS(DBCHANDLE hMsgQueue, DBCHANDLE hScan, PDBCTOKEN_S pToken);
// DBC_HOST_LANGUAGE_COBOL first tries a COBOL data name.
DBCRETURN DBCGetSqlHostLanguageTokenS(DBCHANDLE hMsgQueue, DBCHANDLE hScan, PDBCTOKEN_S pToken,
                                      int Language);
// The next single character as a token, separators included.
DBCRETURN DBCGetSqlCharacterS(DBCHANDLE hMsgQueue, DBCHANDLE hScan, PDBCTOKEN_S pToken);

// If the current token is of `Type`, reads the next one; otherwise registers
// the expected-token error and leaves the token as it is.
DBCRETURN DBCConsumeTokenS(DBCHANDLE hMsgQueue, DBCHANDLE hScan, PDBCTOKEN_S pToken, int Type);
DBCRETURN DBCConsumeHostLanguageTokenS(DBCHANDLE hMsgQueue, DBCHANDLE hScan, PDBCTOKEN_S pToken,
                                       int Type, int Language);
DBCRETURN DBCConsumeCharacterS(DBCHANDLE hMsgQueue, DBCHANDLE hScan, PDBCTOKEN_S pToken, int Type);

// The description of token type `fType` (empty when it has none).
DBCRETURN DBCGetSqlKeywordS(DBCHANDLE hMsgQueue, DBCHANDLE hScan, int fType, KSTCHAR_T* Keyword,
                            DBCLEN cKeywordMax);
// The embedded-SQL form: that run time's descriptions, keywords from `Keywords`.
DBCRETURN DBCGetSqlKeywordS(DBCHANDLE hMsgQueue, const DBCKEYWORD_S* Keywords, int fType,
                            KSTCHAR_T* Keyword, DBCLEN cKeywordMax);
