// Walking a caller's keyword table in table order, and the case-insensitive
// comparison of keyword names.
#pragma once

#include <string_view>

#include "lib/dbc/lexer.h"

namespace ks::dbc::lexer {

// Compares two names as ASCII, ignoring the case of the letters A to Z:
// below 0, 0 or above 0.
int StrCmpInsensitive(std::string_view left, std::string_view right);

// The first entry (in table order) whose name equals `word` ignoring case;
// null when there is none or `keywords` is null.
const DBCKEYWORD_S* FindKeywordInOrder(const DBCKEYWORD_S* keywords, std::string_view word);

// The first entry (in table order) with token type `type`, or null.
const DBCKEYWORD_S* FirstKeywordOfType(const DBCKEYWORD_S* keywords, int type);

// Whether `word` is an item of the comma-separated list `reserved` (may be
// null), compared byte for byte.
bool IsReservedWord(const KSTCHAR_T* reserved, std::string_view word);

}  // namespace ks::dbc::lexer
