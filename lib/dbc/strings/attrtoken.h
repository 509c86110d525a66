// Reading attribute strings and separated lists: the tokenizer both share,
// and the readers of one pair and one item that the parsers, the iterators
// and the editing operations build on.
#pragma once

#include <string>
#include <string_view>

#include "lib/dbc/strings/attr.h"

namespace ks::attr {

enum ATTRTOKENTYPE { END_ATTRTOKEN = 0, SEPARATOR_ATTRTOKEN = 1, STRING_ATTRTOKEN = 2 };

// The text being read: `max` characters (trailing blanks and NULs left out),
// `pos` the next one.
struct tagATTRCONTEXT {
    const KSCHAR_T* string;
    DBCLEN max;
    DBCLEN pos;
};
using ATTRCONTEXT = tagATTRCONTEXT;

struct tagATTRTOKEN {
    ATTRTOKENTYPE type;
    DBCLEN start;
    DBCLEN length;
};
using ATTRTOKEN = tagATTRTOKEN;

inline constexpr const KSCHAR_T* AttributeSeparators = ";=";
inline constexpr const KSCHAR_T* ListSeparators = ",";

// State of an open iterator: the pair or item handed out last and where the
// reading stands.
struct tagHANDLEDATA {
    DBCATTR_S attr;
    DBCSTRING_S string;
    ATTRCONTEXT context;
    ATTRTOKEN token;
};
using HANDLEDATA = tagHANDLEDATA;

ATTRCONTEXT MakeContext(const KSCHAR_T* text, DBCLEN length);

// Reads the next token. A string token runs to the next separator outside
// braces; an opening brace at the outer level starts its text behind the
// brace, the matching closing brace is left out, nested braces are kept.
void GetToken(ATTRCONTEXT& context, ATTRTOKEN& token, const KSCHAR_T* separators);

// The characters of a string token without its trailing blanks.
std::string_view TokenText(const ATTRCONTEXT& context, const ATTRTOKEN& token);

// One keyword as read from an attribute string, with its value when an "="
// and a string follow it.
struct Pair {
    std::string_view keyword;
    std::string_view value;
    bool has_value;
};

// Reads the next keyword with its value, if any; false at the end. Stray "="
// and what follows them up to the next separator are skipped. Without a
// value the reading goes on right behind the keyword or its "=".
bool NextPair(ATTRCONTEXT& context, ATTRTOKEN& token, Pair& pair);

// Reads the next item of a separated list; false at the end.
bool NextItem(ATTRCONTEXT& context, ATTRTOKEN& token, std::string_view& item);

// Whether every closing brace closes an earlier opening one and none stays
// open: only then does a text wrapped in braces read back unchanged.
bool BracesPairUp(std::string_view text);

// Appends a keyword or value, wrapped in braces when it holds a separator or
// a brace, so that reading the result gives the text back.
void AppendText(std::string& out, std::string_view text);

// Appends "keyword=value", behind a ";" when `out` already holds text.
void AppendPair(std::string& out, std::string_view keyword, std::string_view value);

}  // namespace ks::attr
