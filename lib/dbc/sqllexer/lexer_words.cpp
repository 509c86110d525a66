// Regular identifiers and what a word can turn into: a date, time or
// timestamp literal, a boolean literal, a multiplier or a keyword. Also the
// COBOL data names of host-language mode 3.
#include <string>

#include "lib/dbc/sqllexer/lexer_keywordlist.h"
#include "lib/dbc/sqllexer/lexer_reader.h"
#include "lib/dbc/messages/messages.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::dbc::lexer {

namespace {

// A data name keeps at most this many characters (and never more than the
// token holds).
constexpr size_t kMaxCobolDataName = 199;

int DateTimeLiteralType(std::string_view word) {
    if (word == "DATE") {
        return DBC_TOKEN_DATE_LITERAL;
    }
    if (word == "TIME") {
        return DBC_TOKEN_TIME_LITERAL;
    }
    if (word == "TIMESTAMP") {
        return DBC_TOKEN_TIMESTAMP_LITERAL;
    }
    return 0;
}

// After DATE, TIME or TIMESTAMP: when a quote follows (after separators),
// reads the literal up to the next quote and checks it.
bool ScanDateTimeString(Reader& reader, int type) {
    const Mark after_word = reader.MarkHere();
    if (reader.SkipSeparator(reader.GetCharacter(), false) != '\'') {
        reader.ReturnTo(after_word);
        return false;
    }
    reader.ClearText();
    reader.token().type = type;
    for (int c = reader.GetCharacter(); c != '\''; c = reader.GetCharacter()) {
        if (c == kEndOfSource) {
            reader.SyntaxError(reader.dialect().missing_quote);
            return true;
        }
        reader.PutCharacter(c);
    }
    if (type == DBC_TOKEN_DATE_LITERAL && !VerifyDateString(reader.Text())) {
        reader.SyntaxErrorWithToken(DBCMSG_ILLEGAL_DATE_STRING_S);
    } else if (type == DBC_TOKEN_TIME_LITERAL && !VerifyTimeString(reader.Text())) {
        reader.SyntaxErrorWithToken(DBCMSG_ILLEGAL_TIME_STRING_S);
    }
    // Timestamp literals are not checked.
    return true;
}

// The words that the engine's form turns into literal types of their own.
bool ScanEngineWord(Reader& reader) {
    const std::string_view word = reader.Text();
    if (const int type = DateTimeLiteralType(word)) {
        if (ScanDateTimeString(reader, type)) {
            return true;
        }
    }
    if (word == "TRUE" || word == "FALSE" || word == "UNKNOWN") {
        reader.token().type = DBC_TOKEN_BOOLEAN_LITERAL;
        return true;
    }
    if (word == "K" || word == "M" || word == "G") {
        reader.token().type = DBC_TOKEN_MULTIPLIER;
        return true;
    }
    return false;
}

}  // namespace

void ScanRegularIdentifier(Reader& reader, int c) {
    const bool keep_case = reader.scan().keep_case != 0;
    reader.token().type = DBC_TOKEN_IDENTIFIER;
    while (IsIdentifierPart(c)) {
        reader.PutCharacter(keep_case ? c : ToUpperLetter(c));
        c = reader.GetCharacter();
    }
    reader.UngetCharacter(c);

    if (reader.dialect().engine_words && ScanEngineWord(reader)) {
        return;
    }
    const std::string_view word = reader.Text();
    if (const int keyword = LookUpKeyword(reader.scan(), word)) {
        reader.token().type = keyword;
        return;
    }
    const PENVDATA env = reader.scan().envdata;
    if (env != nullptr && IsReservedWord(env->reserved, word)) {
        reader.Register("01000", 0, DBC_SUCCESS_WITH_INFO, DBCMSG_RESERVED_WORD_S,
                        reader.token().string);
    }
}

bool ScanCobolDataName(Reader& reader, int c) {
    if (!IsLetter(c) && !IsDigit(c)) {
        return false;
    }
    // Collected aside: when the characters form no data name, the ordinary
    // scan reads them again and nothing may have been reported.
    const Mark after_first = reader.MarkHere();
    std::string name;
    bool all_digits = true;
    for (; IsLetter(c) || IsDigit(c) || c == '-' || c == '_'; c = reader.GetCharacter()) {
        all_digits = all_digits && IsDigit(c);
        if (name.size() < kMaxCobolDataName) {
            name.push_back(static_cast<char>(c));
        }
    }
    if (all_digits) {
        reader.ReturnTo(after_first);
        return false;
    }
    // The character that ends the name starts the next token.
    reader.UngetCharacter(c);
    reader.token().type = DBC_TOKEN_COBOL_DATA_NAME;
    for (char ch : name) {
        reader.PutCharacter(static_cast<unsigned char>(ch));
    }
    return true;
}

}  // namespace ks::dbc::lexer
