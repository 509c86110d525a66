// The recursive-descent parser behind the DML and DDL entries. One Parser
// runs one statement over the tokens of its request's TokenBuffer. Its
// productions are grouped by concern, each file holding those of one thing:
// value expressions (expression.cpp, case.cpp, function.cpp, literal.cpp,
// names.cpp), search conditions (condition.cpp), queries and FROM entries
// (query.cpp, tableref.cpp), the statements (dml.cpp, ddl.cpp).
//
// Where one token of look-ahead does not decide, a production is first tried
// (IsCategory): it runs on a scratch tree without registering anything and
// says whether a deciding prefix parses. A trial's answer depends only on the
// production and the token it starts at, so each answer is remembered: nested
// trials (CASE inside CASE, joins inside joins) cost linear time, not
// exponential. Chains of AND, OR and list items are read by loops, and
// nesting (parentheses, subqueries, CASE) is limited to kMaxNesting levels.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "lib/sqlparser/sqlparse.h"
#include "lib/sqlparser/tokenbuffer.h"

namespace ks::sql::parser {

// Productions that can be tried.
enum class Trial : std::uint8_t {
    kExpression,
    kTableStar,
    kJoinedTable,
    kComparison,
    kBetween,
    kIn,
    kNull,
    kLike,
    kQuantified,
    kExists,
    kDistinctSetFunction,
    kCaseSpecification,
    kSearchedCase,
    kDotName,
};

constexpr int kMaxNesting = 128;

class Parser {
  public:
    using Production = SQL_PARSE_TREE_S* (Parser::*)();

    Parser(DBCHANDLE queue, DM_PARSE_CONTEXT_S& context);
    ~Parser();
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // Statements.
    SQL_PARSE_TREE_S* Delete();
    SQL_PARSE_TREE_S* Insert();
    SQL_PARSE_TREE_S* Select();
    SQL_PARSE_TREE_S* Update();
    SQL_PARSE_TREE_S* CreateTable();
    SQL_PARSE_TREE_S* DropTable();

    // Runs a statement production; a statement nested too deeply is given
    // up with one message, and the parse goes on after its ";".
    SQL_PARSE_TREE_S* Run(Production production);

  private:
    friend class NestingGuard;

    // ---- tokens (parser_tokens.cpp) ----
    const Token& Current() {
        return trial_failed_ ? EndToken() : tokens_.At(queue_, context_, position_);
    }
    static const Token& EndToken();  // what a failed trial reads
    int Type() { return Current().type; }
    bool Is(int type) { return Type() == type; }
    bool IsName();                        // regular or delimited identifier
    static bool IsNameType(int type);     // of a regular or delimited identifier
    int TypeAt(int position);             // the type of the token at `position`
    bool IsWord(std::string_view upper);  // regular identifier with this text
    void Advance();
    bool Consume(int type);     // DML wording: "<name>  expected before  <token>"
    bool ConsumeDdl(int type);  // DDL wording: "<name> missing before <token>"
    // Registers "42000" with `text` and, when `with_token`, the current
    // token's text; inside a trial it only marks the trial failed.
    void Error(std::string_view text, bool with_token = true);
    void ErrorExpected(std::string_view name);  // name + "  expected before  " + token
    void ErrorWith(std::string_view text, std::string_view suffix);
    bool IsCategory(Trial trial);
    bool RunTrial(Trial trial);
    TreeArena& Arena() { return trial_depth_ > 0 ? scratch_ : *context_.tokens->arena; }
    template <typename T>
    T* New() {
        return Arena().New<T>();
    }
    const char* CopyText(const Token& token) { return Arena().Copy(token.Text()); }
    template <typename T>
    NodeList<T>* NewList() {
        return New<NodeList<T>>();
    }
    template <typename T>
    void Append(NodeList<T>* list, T item) {
        list->Append(Arena(), item);
    }
    SQL_PARSE_TREE_S* NewTree(int type);

    // ---- names (names.cpp) ----
    const char* Name();  // a regular or delimited identifier, consumed
    DMQUALIFIEDTABLENAME_S* TableName(bool category = false);
    DMCOLUMNNAME_S* ColumnReference();
    DMTABLECORR_S* TableCorrelation();
    bool DotName();  // trial: "." followed by a name

    // ---- queries (query/query.cpp) ----
    DMQUERY_S* QuerySpecification();
    DMSUBLIST_S* SelectItem();
    bool TableStar();  // trial
    NodeList<DMSORTSPEC_S*>* OrderBy();
    DMUNION_S* Union();

    // ---- table references (query/tableref.cpp) ----
    bool PlainTableAhead();
    DMTABLEREF_S* TableReference();
    DMOUTERJOIN_S* JoinedTable(bool category = false);
    DMOUTERJOIN_S* OuterJoinEscape();
    bool VendorClause();
    int JoinType();

    // ---- search conditions (query/condition.cpp) ----
    DMBOOLEXPR_S* SearchCondition();
    DMBOOLEXPR_S* BooleanFactor();
    DMBOOLEXPR_S* BooleanPrimary();
    DMPREDICATE_S* Predicate();
    bool PlainComparisonAhead();
    int ComparisonOperator();
    int NotThen(int keyword);
    DMPREDICATE_S* Comparison(bool category = false);
    DMPREDICATE_S* Between(bool category = false);
    DMPREDICATE_S* In(bool category = false);
    DMPREDICATE_S* NullTest(bool category = false);
    DMPREDICATE_S* Like(bool category = false);
    DMPREDICATE_S* Quantified(bool category = false);
    DMPREDICATE_S* Exists(bool category = false);
    DMQUERY_S* ParenthesizedSubquery();
    char EscapeClause();

    // ---- value expressions (expression/expression.cpp) ----
    DMEXPRESSION_S* Expression();
    using Operand = DMEXPRESSION_S* (Parser::*)();
    DMEXPRESSION_S* LeftGrouped(Operand operand, int first_token, int first_type, int second_token,
                                int second_type);
    DMEXPRESSION_S* Term();
    DMEXPRESSION_S* Factor();
    DMEXPRESSION_S* Primary();
    DMEXPRESSION_S* Marker();
    DMEXPRESSION_S* SimpleExpression(int type);  // consumes the token
    DMEXPRESSION_S* InsertValue();
    DMEXPRESSION_S* InValue();
    DMEXPRESSION_S* PatternValue();

    // ---- literals (expression/literal.cpp) ----
    static bool IsNumberToken(int type);  // a number without its sign
    bool IsSignedNumberStart();
    bool IsLiteralStart();
    DMEXPRESSION_S* Literal();
    DMEXPRESSION_S* NumericLiteral();
    DMEXPRESSION_S* DateTimeEscape();
    DMEXPRESSION_S* DateTimeEscapeBody(bool vendor);
    DMEXPRESSION_S* LiteralOf(DBCVALUE* value);
    DBCVALUE* StringValue(const Token& token);
    DBCVALUE* BinaryValue(const Token& token, int bits_per_digit);
    DBCVALUE* DateTimeValue(int value_type, const Token& token);

    // ---- functions (expression/function.cpp) ----
    bool IsFunctionName();
    bool IsFunctionNameAt(int position);
    DMEXPRESSION_S* ScalarFunction();
    DMEXPRESSION_S* FunctionEscape();
    DMEXPRESSION_S* SetFunction(bool category = false);

    // ---- CASE, NULLIF, COALESCE (expression/case.cpp) ----
    DMEXPRESSION_S* CaseExpression();
    DMCASEABBR_S* CaseAbbreviation();
    DMCASESPEC_S* CaseSpecification(bool category = false);
    DMCASESPEC_S* SearchedCase(bool category = false);
    DMEXPRESSION_S* CaseResult();

    // ---- DML statements (statement/dml.cpp) ----
    void PositionedOrSearched(const char*& cursorname, DMBOOLEXPR_S*& where);

    // ---- DDL (statement/ddl.cpp) ----
    DDQUALIFIEDTABLENAME_S* DdlTableName();
    DDCOLELEMENT_S* ColumnElement();
    DDCOLDEFINITION_S* ColumnDefinition();
    DDTABLECONSTRAINT_S* TableConstraint();
    DDDATATYPE* DataType();
    int Compression();
    long UnsignedNumber();
    NodeList<const char*>* ColumnNameList();

    DBCHANDLE queue_;
    DM_PARSE_CONTEXT_S& context_;
    TokenBuffer& tokens_;
    TreeArena scratch_{nullptr};
    int position_;         // index of the current token
    int trial_depth_ = 0;  // > 0 inside a trial
    bool trial_failed_ = false;
    int nesting_ = 0;
    bool ddl_ = false;  // DDL wording of missing tokens
    std::unordered_map<std::uint64_t, bool> trials_;
};

// Counts one level of nesting for its lifetime; past kMaxNesting the whole
// statement is given up with one message.
class NestingGuard {
  public:
    explicit NestingGuard(Parser& parser);
    ~NestingGuard() { --parser_.nesting_; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

  private:
    Parser& parser_;
};

// Runs one statement production for an entry: no exception leaves it.
SQL_PARSE_TREE_S* RunStatement(DBCHANDLE hMsgQueue, DM_PARSE_CONTEXT_S* Parse,
                               Parser::Production production);

// Thrown by NestingGuard past the limit, caught by the statement entries.
struct NestingTooDeep {};

}  // namespace ks::sql::parser
