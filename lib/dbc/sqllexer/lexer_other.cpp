// Operators and punctuation, and the character mode.
#include "lib/dbc/sqllexer/lexer_reader.h"

namespace ks::dbc::lexer {

namespace {

// The longer forms that start with `first`: the characters after it and
// their type, tried in order.
struct LongerForm {
    char first;
    std::string_view rest;
    int type;
};

constexpr LongerForm kLongerForms[] = {
    {'<', ">", DBC_TOKEN_NOT_EQUAL},
    {'<', "=", DBC_TOKEN_LESS_EQUAL},
    {'>', "=", DBC_TOKEN_GREATER_EQUAL},
    {'|', "|", DBC_TOKEN_CONCAT},
    {'-', ">", DBC_TOKEN_ARROW},
    {'-', "-(*", DBC_TOKEN_ESCAPE_START},
    {':', ":", DBC_TOKEN_DOUBLE_COLON},
    {'*', ")--", DBC_TOKEN_ESCAPE_END},
    {'?', "?(", DBC_TOKEN_LEFT_BRACKET_TRIGRAPH},
    {'?', "?)", DBC_TOKEN_RIGHT_BRACKET_TRIGRAPH},
};

}  // namespace

void ScanOther(Reader& reader, int c) {
    DBCTOKEN_S& token = reader.token();
    reader.PutCharacter(c);
    token.type = PunctuationType(c);
    if (token.type == 0) {
        // A NUL was refused as it was read.
        if (c != kNul) {
            reader.SyntaxErrorWithToken(reader.dialect().illegal_character);
        }
        return;
    }
    // Without the rest of a longer form the character stands alone and the
    // scan goes on right after it.
    for (const LongerForm& form : kLongerForms) {
        if (form.first == c && reader.AcceptSequence(form.rest)) {
            for (char rest : form.rest) {
                reader.PutCharacter(static_cast<unsigned char>(rest));
            }
            token.type = form.type;
            return;
        }
    }
}

void ScanCharacter(Reader& reader) {
    DBCTOKEN_S& token = reader.token();
    const int c = reader.GetCharacter();
    token.pos = reader.LastPosition();
    if (c == kEndOfSource) {
        reader.SetEndOfStatement();
        return;
    }
    reader.PutCharacter(c);
    switch (c) {
        case ' ':
            token.type = DBC_TOKEN_SPACE;
            break;
        case '"':
            token.type = DBC_TOKEN_DOUBLE_QUOTE;
            break;
        case '\'':
            token.type = DBC_TOKEN_QUOTE;
            break;
        default: {
            const int type = PunctuationType(c);
            token.type = type != 0 ? type : DBC_TOKEN_OTHER_CHARACTER;
        }
    }
}

}  // namespace ks::dbc::lexer
