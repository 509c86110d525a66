// The tokens of one request, read from its scan as the parser first needs
// them and kept, so that trial parses go back without reading again.
#pragma once

#include <string_view>

#include "lib/base/containers/handle.h"
#include "lib/dbc/messages/types.h"
#include "lib/sqlparser/nodelist.h"

struct DM_PARSE_CONTEXT_S;

namespace ks::sql::parser {

struct Token {
    int type;
    int pos;  // position in the text of its first character
    int length;
    const char* text;  // NUL-terminated
    std::string_view Text() const { return {text, static_cast<std::size_t>(length)}; }
};

// Lives in the request's heap beside the context (nothing to destroy).
struct TokenBuffer {
    TreeArena* arena;  // the request's tree arena
    NodeList<Token> tokens;
    int current;  // index of the context's current token

    // Token `index`, read from the scan when not yet read; past the end of
    // the text the end token repeats.
    const Token& At(DBCHANDLE queue, DM_PARSE_CONTEXT_S& context, int index) {
        return index < tokens.size() ? tokens[index] : Read(queue, context, index);
    }

  private:
    const Token& Read(DBCHANDLE queue, DM_PARSE_CONTEXT_S& context, int index);
};

}  // namespace ks::sql::parser
