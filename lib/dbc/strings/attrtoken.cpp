// The tokenizer of attribute strings and separated lists, and the readers of one pair and one item.
#include "lib/dbc/strings/attrtoken.h"

#include <cstring>

#include "lib/dbc/strings/dbcstring.h"

namespace ks::attr {
namespace {

// The next character, or 0 at the end of the text; the position moves on
// either way, so putting back the character that ended a token is one step.
KSCHAR_T GetCharacter(ATTRCONTEXT& context) {
    const DBCLEN pos = context.pos++;
    return pos < context.max ? context.string[pos] : '\0';
}

bool IsSeparator(KSCHAR_T c, const KSCHAR_T* separators) {
    return c != '\0' && std::strchr(separators, c) != nullptr;
}

bool IsSeparatorToken(const ATTRCONTEXT& context, const ATTRTOKEN& token, KSCHAR_T separator) {
    return token.type == SEPARATOR_ATTRTOKEN && context.string[token.start] == separator;
}

}  // namespace

ATTRCONTEXT MakeContext(const KSCHAR_T* text, DBCLEN length) {
    return ATTRCONTEXT{text, DBCStrLenS(text, length), 0};
}

void GetToken(ATTRCONTEXT& context, ATTRTOKEN& token, const KSCHAR_T* separators) {
    token.start = context.pos;
    token.length = 0;
    KSCHAR_T c = GetCharacter(context);
    if (c == '\0') {
        // A NUL inside the text ends it for good.
        context.pos = context.max;
        token.type = END_ATTRTOKEN;
        return;
    }
    if (IsSeparator(c, separators)) {
        token.type = SEPARATOR_ATTRTOKEN;
        token.length = 1;
        return;
    }
    token.type = STRING_ATTRTOKEN;
    int depth = 0;
    for (; c != '\0' && (depth > 0 || !IsSeparator(c, separators)); c = GetCharacter(context)) {
        if (c == '{') {
            if (depth <= 0) {
                // The text starts behind an outer opening brace. Whatever was
                // counted in front of it is dropped, so that the token never
                // reaches beyond the characters read.
                token.start = context.pos;
                token.length = 0;
            } else {
                ++token.length;
            }
            ++depth;
        } else if (c == '}') {
            if (depth >= 2) {
                ++token.length;
            }
            --depth;
        } else {
            ++token.length;
        }
    }
    --context.pos;
}

std::string_view TokenText(const ATTRCONTEXT& context, const ATTRTOKEN& token) {
    const KSCHAR_T* text = context.string + token.start;
    return std::string_view(text, static_cast<std::size_t>(DBCStrLenS(text, token.length)));
}

bool NextPair(ATTRCONTEXT& context, ATTRTOKEN& token, Pair& pair) {
    GetToken(context, token, AttributeSeparators);
    while (token.type != STRING_ATTRTOKEN) {
        if (token.type == END_ATTRTOKEN) {
            return false;
        }
        const bool stray_equals = IsSeparatorToken(context, token, '=');
        GetToken(context, token, AttributeSeparators);
        if (stray_equals && token.type == STRING_ATTRTOKEN) {
            GetToken(context, token, AttributeSeparators);
        }
    }
    pair = Pair{TokenText(context, token), {}, false};
    DBCLEN resume = context.pos;
    GetToken(context, token, AttributeSeparators);
    if (IsSeparatorToken(context, token, '=')) {
        resume = context.pos;
        GetToken(context, token, AttributeSeparators);
        if (token.type == STRING_ATTRTOKEN) {
            pair.value = TokenText(context, token);
            pair.has_value = true;
            return true;
        }
    }
    context.pos = resume;
    return true;
}

bool NextItem(ATTRCONTEXT& context, ATTRTOKEN& token, std::string_view& item) {
    do {
        GetToken(context, token, ListSeparators);
    } while (token.type == SEPARATOR_ATTRTOKEN);
    if (token.type == END_ATTRTOKEN) {
        return false;
    }
    item = TokenText(context, token);
    return true;
}

}  // namespace ks::attr
