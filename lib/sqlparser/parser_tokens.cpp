// Token handling, messages and trial parses of the parser.
#include <algorithm>
#include <string>

#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sqlparser/parser.h"

namespace ks::sql::parser {

namespace {

// Feeds the productions with tokens and decides what becomes of their errors. TokenBuffer::Read
// pulls tokens from the lexer on demand and keeps them, so a position can be read again after a
// trial. Outside a trial an error registers a message; inside one it sets trial_failed_, after
// which Current yields the end token and Advance stands still. IsCategory wraps such a trial and
// restores the position, and Run catches nesting that goes too deep. The destructor hands position
// and current token back to the context, where the next statement picks them up.
constexpr int kTokenTextCapacity = 256;
const Token kEndToken{DBC_TOKEN_END, 0, 0, ""};

// The grammar has no large-object lengths, so the lexer's multiplier words
// K, M and G are the regular identifiers they are written as (a correlation
// name K, a column M).
int GrammarType(int lexer_type) {
    return lexer_type == DBC_TOKEN_MULTIPLIER ? DBC_TOKEN_IDENTIFIER : lexer_type;
}

}  // namespace

const Token& TokenBuffer::Read(DBCHANDLE queue, DM_PARSE_CONTEXT_S& context, int index) {
    while (tokens.size() <= index) {
        // Nothing is read past the end token: with the end at index 5, a request for index 9 gets
        // the token at 5.
        if (!tokens.empty() && tokens[tokens.size() - 1].type == DBC_TOKEN_END) {
            return tokens[tokens.size() - 1];
        }
        DBCTOKEN_S& token = context.header.token;
        DBCGetSqlTokenS(queue, context.header.hscan, &token);
        // The length is clamped to the buffer: with a capacity of 256, a reported length of 300
        // gives 255 and a negative one gives 0. The text is copied because the next read reuses
        // the same buffer.
        const std::string_view text(
            token.string,
            static_cast<std::size_t>(std::max(0, std::min(token.cstring, token.cstringmax - 1))));
        tokens.Append(*arena, {GrammarType(token.type), static_cast<int>(token.pos),
                               static_cast<int>(text.size()), arena->Copy(text)});
    }
    return tokens[index];
}

const Token& Parser::EndToken() {
    return kEndToken;
}

// position_ is taken from tokens_, which works because tokens_ is declared before it in the class.
Parser::Parser(DBCHANDLE queue, DM_PARSE_CONTEXT_S& context)
    : queue_(queue), context_(context), tokens_(*context.tokens), position_(tokens_.current) {}

Parser::~Parser() {
    // The context's token follows the parse, as its users read it.
    tokens_.current = position_;
    // Look-ahead may have left a later token in the context, so the current one is written back
    // from the buffer.
    const Token& token = tokens_.At(queue_, context_, position_);
    DBCTOKEN_S& out = context_.header.token;
    const int length = std::min(token.length, out.cstringmax - 1);
    std::copy_n(token.text, length, out.string);
    out.string[length] = '\0';
    out.cstring = length;
    out.type = token.type;
    out.pos = token.pos;
    scratch_.ReleaseOwned();
}

bool Parser::IsName() {
    return IsNameType(Type());
}

bool Parser::IsNameType(int type) {
    return type == DBC_TOKEN_IDENTIFIER || type == DBC_TOKEN_DELIMITED_IDENTIFIER;
}

int Parser::TypeAt(int position) {
    return tokens_.At(queue_, context_, position).type;
}

bool Parser::IsWord(std::string_view upper) {
    // A delimited identifier with the same text does not match, and the comparison folds no case.
    return Is(DBC_TOKEN_IDENTIFIER) && Current().Text() == upper;
}

void Parser::Advance() {
    if (!trial_failed_ && Current().type != DBC_TOKEN_END) {
        ++position_;
    }
}

bool Parser::Consume(int type) {
    if (ddl_) {
        return ConsumeDdl(type);
    }
    if (Is(type)) {
        Advance();
        return true;
    }
    // Fails before the keyword lookup, since a trial shows no message.
    if (trial_depth_ > 0) {
        trial_failed_ = true;
        return false;
    }
    char name[kTokenTextCapacity] = "";
    DBCGetSqlKeywordS(queue_, context_.header.hscan, type, name, sizeof name);
    ErrorExpected(name);
    return false;
}

bool Parser::ConsumeDdl(int type) {
    if (Is(type)) {
        Advance();
        return true;
    }
    char name[25] = "";  // the DDL messages show at most 24 characters of the name
    DBCGetSqlKeywordS(queue_, context_.header.hscan, type, name, sizeof name);
    Error(std::string(name) + " missing before ");
    return false;
}

void Parser::Error(std::string_view text, bool with_token) {
    if (trial_depth_ > 0) {
        trial_failed_ = true;
        return;
    }
    // A string_view need not end in NUL, but c_str() does, hence the copies.
    const std::string message(text);
    const std::string token(with_token ? Current().Text() : std::string_view());
    DBCRegisterMsgS(queue_, "42000", -1, DBC_ERROR, message.c_str(), token.c_str());
}

void Parser::ErrorWith(std::string_view text, std::string_view suffix) {
    if (trial_depth_ > 0) {
        trial_failed_ = true;
        return;
    }
    const std::string message(text);
    const std::string shown(suffix);
    DBCRegisterMsgS(queue_, "42000", -1, DBC_ERROR, message.c_str(), shown.c_str());
}

void Parser::ErrorExpected(std::string_view name) {
    // A trial only fails: no text is made for it.
    if (trial_depth_ > 0) {
        trial_failed_ = true;
        return;
    }
    Error(std::string(name) + "  expected before  ");
}

bool Parser::IsCategory(Trial trial) {
    // Trial number in the upper half, token position in the lower: kJoinedTable (2) at position 7
    // gives 0x200000007, so no two pairs share a key.
    const std::uint64_t key = (std::uint64_t{static_cast<std::uint8_t>(trial)} << 32) |
                              static_cast<std::uint32_t>(position_);
    // Once the enclosing trial has failed, productions see the end token instead of the real one.
    // An answer found now would be wrong for this position, so none is stored.
    if (trial_failed_) {
        return false;
    }
    if (const auto known = trials_.find(key); known != trials_.end()) {
        return known->second;
    }
    const int start = position_;
    ++trial_depth_;
    bool parsed = false;
    try {
        // A production can return a record although an error was met on the way, so the flag
        // counts too.
        parsed = RunTrial(trial) && !trial_failed_;
    } catch (...) {
        --trial_depth_;
        throw;
    }
    --trial_depth_;
    // Clearing is right for an enclosing trial as well: the flag was false on entry, so a failure
    // found here belongs to this trial alone.
    trial_failed_ = false;
    position_ = start;
    // An enclosing trial may still use records in the scratch arena, so it is released when the
    // outermost one ends.
    if (trial_depth_ == 0) {
        scratch_.ReleaseOwned();
    }
    trials_.emplace(key, parsed);
    return parsed;
}

bool Parser::RunTrial(Trial trial) {
    switch (trial) {
        case Trial::kExpression:
            // One factor is enough to decide; the rest of the expression is not tried.
            return Factor() != nullptr;
        case Trial::kTableStar:
            return TableStar();
        case Trial::kJoinedTable:
            return JoinedTable(true) != nullptr;
        case Trial::kComparison:
            return Comparison(true) != nullptr;
        case Trial::kBetween:
            return Between(true) != nullptr;
        case Trial::kIn:
            return In(true) != nullptr;
        case Trial::kNull:
            return NullTest(true) != nullptr;
        case Trial::kLike:
            return Like(true) != nullptr;
        case Trial::kQuantified:
            return Quantified(true) != nullptr;
        case Trial::kExists:
            return Exists(true) != nullptr;
        case Trial::kDistinctSetFunction:
            return SetFunction(true) != nullptr;
        case Trial::kCaseSpecification:
            return CaseSpecification(true) != nullptr;
        case Trial::kSearchedCase:
            return SearchedCase(true) != nullptr;
        case Trial::kDotName:
            return DotName();
    }
    return false;
}

SQL_PARSE_TREE_S* Parser::Run(Production production) {
    try {
        return (this->*production)();
    } catch (const NestingTooDeep&) {
        trial_depth_ = 0;
        // Must precede the skipping loop: with the flag still set, Current would give the end
        // token and the loop would stop at once.
        trial_failed_ = false;
        nesting_ = 0;
        DBCRegisterMsgS(queue_, "42000", -1, DBC_ERROR, "The SQL statement is nested too deeply");
        while (!Is(DBC_TOKEN_END) && !Is(DBC_TOKEN_SEMICOLON)) {
            Advance();
        }
        return nullptr;
    }
}

SQL_PARSE_TREE_S* Parser::NewTree(int type) {
    // Inside a trial the tree comes from the scratch arena and goes with it.
    auto* tree = New<SQL_PARSE_TREE_S>();
    tree->type = type;
    return tree;
}

NestingGuard::NestingGuard(Parser& parser) : parser_(parser) {
    if (++parser_.nesting_ > kMaxNesting) {
        // The destructor does not run when the constructor throws, so the count is taken back
        // here. Level 128 passes, level 129 throws.
        --parser_.nesting_;
        throw NestingTooDeep{};
    }
}

}  // namespace ks::sql::parser
