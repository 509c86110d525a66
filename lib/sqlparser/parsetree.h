// Parse trees of the SQL engine: what the DML and DDL parsers make of one
// statement, and what the compiler, the planner and the data-source layer
// (CREATE TABLE to table definition) read.
//
// Conventions:
// - Every record lives in the heap the parse was given (TreeArena) and goes
//   with it; nothing is freed on its own.
// - Strings are NUL-terminated copies; a part the text leaves out is null.
// - Lists are NodeList in text order. A list pointer is null where the form
//   has no list at all (SELECT *, INSERT without column list, FOR UPDATE
//   without OF); a field a form does not use is null or 0.
// - Words that C++ reserves (not, or, and, delete) carry a trailing "_".
// - Numbers are the codes named beside each field; DumpParseTree (treedump.h)
//   prints a tree in a canonical text form that shows every field.
#pragma once

#include "lib/dbc/datatypes/value_types.h"
#include "lib/sqlparser/nodelist.h"

struct DMQUERY_S;
struct DMBOOLEXPR_S;
struct DMEXPRESSION_S;

// Tree types of SQL_PARSE_TREE_S.
constexpr int SQL_TREE_CREATE_TABLE = 1;
constexpr int SQL_TREE_DROP_TABLE = 2;
constexpr int SQL_TREE_DELETE = 3;
constexpr int SQL_TREE_INSERT = 4;
constexpr int SQL_TREE_SELECT = 5;
constexpr int SQL_TREE_SELECT_FOR_UPDATE = 6;
constexpr int SQL_TREE_UPDATE = 7;

// ---- names ----

struct DMQUALIFIEDTABLENAME_S {
    const char* catalog;
    const char* schema;
    const char* name;
};

struct DMCOLUMNNAME_S {
    const char* catalog;
    const char* schema;
    const char* tablename;
    const char* columnid;
};

// ---- value expressions ----

// Expression types.
constexpr int DM_EXPR_ADD = 2;
constexpr int DM_EXPR_SUBTRACT = 3;
constexpr int DM_EXPR_MULTIPLY = 4;
constexpr int DM_EXPR_DIVIDE = 5;
constexpr int DM_EXPR_NEGATE = 6;  // operand in `left`, `right` null
constexpr int DM_EXPR_MARKER = 7;  // dynamic parameter "?"
constexpr int DM_EXPR_NULL = 8;
constexpr int DM_EXPR_USER = 9;
constexpr int DM_EXPR_LITERAL = 10;
constexpr int DM_EXPR_COLUMN = 11;
constexpr int DM_EXPR_FUNCTION = 12;
constexpr int DM_EXPR_SET_FUNCTION = 13;
constexpr int DM_EXPR_DATATYPE = 14;  // second argument of CONVERT
constexpr int DM_EXPR_INTERVAL = 15;  // first argument of TIMESTAMPADD/TIMESTAMPDIFF
constexpr int DM_EXPR_CASE = 16;      // CASE, NULLIF, COALESCE

struct DMOPERATION_S {
    DMEXPRESSION_S* left;
    DMEXPRESSION_S* right;
};

struct DMMARKER_S {
    int number;  // from 1 across the whole request text
};

struct DMFUNCTION_S {
    int type;                                          // ks::sql::ScalarFunction
    int arguments;                                     // elements of `argumentlist`
    ks::sql::NodeList<DMEXPRESSION_S*>* argumentlist;  // null without arguments
};

// Set functions (DMSETFUNCTION_S::type).
constexpr int DM_SETFN_AVG = 1;
constexpr int DM_SETFN_COUNT = 2;
constexpr int DM_SETFN_MAX = 3;
constexpr int DM_SETFN_MIN = 4;
constexpr int DM_SETFN_SUM = 5;

// COUNT(*) has neither `expression` nor `columnname`.
struct DMSETFUNCTION_S {
    int type;
    DMEXPRESSION_S* expression;  // name(expression)
    DMCOLUMNNAME_S* columnname;  // name(DISTINCT column)
};

// CASE expressions.
struct DMCASEABBR_S {
    int type;  // 1 NULLIF (exactly two arguments), 2 COALESCE
    ks::sql::NodeList<DMEXPRESSION_S*>* argumentlist;
};

struct DMSIMPLEWHEN_S {
    DMEXPRESSION_S* when;
    DMEXPRESSION_S* result;  // NULL written as result: an expression of type 8
};

struct DMSEARCHEDWHEN_S {
    DMBOOLEXPR_S* when;
    DMEXPRESSION_S* result;
};

// `whenlist` holds DMSIMPLEWHEN_S* (type 1) or DMSEARCHEDWHEN_S* (type 2).
struct DMCASESPEC_S {
    int type;                 // 1 simple, 2 searched
    DMEXPRESSION_S* operand;  // simple CASE only
    ks::sql::NodeList<void*>* whenlist;
    DMEXPRESSION_S* elsecase;  // null without ELSE
};

struct DMCASEEXPR_S {
    int type;  // 1 abbreviation (NULLIF, COALESCE), 2 specification (CASE)
    struct {
        DMCASEABBR_S* abbrevation;
        DMCASESPEC_S* specification;
    } data;
};

struct DMEXPRESSION_S {
    int type;  // DM_EXPR_*
    union {
        DMOPERATION_S operation;
        DMCOLUMNNAME_S* columnname;
        DMMARKER_S* marker;
        DBCVALUE* value;
        DMFUNCTION_S* function;
        DMSETFUNCTION_S* setfunction;
        int datatype;  // CONVERT type code: SQL_BINARY 1 ... SQL_LONGVARCHAR 21
        int interval;  // SQL_TSI_FRAC_SECOND 1 ... SQL_TSI_YEAR 9
        DMCASEEXPR_S* caseexpr;
    } data;
};

// ---- search conditions ----

// Comparison operator codes.
constexpr int DM_OP_EQUAL = 1;
constexpr int DM_OP_NOT_EQUAL = 2;
constexpr int DM_OP_LESS = 3;
constexpr int DM_OP_LESS_EQUAL = 4;
constexpr int DM_OP_GREATER = 5;
constexpr int DM_OP_GREATER_EQUAL = 6;

struct DMBETWEEN_S {
    int not_;
    DMEXPRESSION_S* expression1;  // tested value
    DMEXPRESSION_S* expression2;  // low
    DMEXPRESSION_S* expression3;  // high
};

struct DMCOMPARISON_S {
    int operator_;  // DM_OP_*
    DMEXPRESSION_S* left;
    DMEXPRESSION_S* right;
    DMQUERY_S* subquery;  // instead of `right`
};

struct DMEXISTS_S {
    DMQUERY_S* subquery;
};

struct DMIN_S {
    int not_;
    DMEXPRESSION_S* expression;
    ks::sql::NodeList<DMEXPRESSION_S*>* valuelist;  // "?", USER and literals
    DMQUERY_S* subquery;                            // instead of `valuelist`
};

struct DMLIKE_S {
    int not_;
    DMEXPRESSION_S* expression;
    DMEXPRESSION_S* pattern;  // "?", a character literal or USER
    char escape;              // 0 for none
};

struct DMNULL_S {
    int not_;
    DMEXPRESSION_S* expression;
};

struct DMQUANTIFIED_S {
    DMEXPRESSION_S* expression;
    int operator_;  // DM_OP_*
    int all;        // 1 ALL, 0 ANY
    DMQUERY_S* subquery;
};

// Predicate types.
constexpr int DM_PRED_BETWEEN = 1;
constexpr int DM_PRED_COMPARISON = 2;
constexpr int DM_PRED_EXISTS = 3;
constexpr int DM_PRED_IN = 4;
constexpr int DM_PRED_LIKE = 5;
constexpr int DM_PRED_NULL = 6;
constexpr int DM_PRED_QUANTIFIED = 7;

struct DMPREDICATE_S {
    int type;  // DM_PRED_*
    int pos;   // position of the predicate's first token in the statement text
    union {
        DMBETWEEN_S between;
        DMCOMPARISON_S comparison;
        DMEXISTS_S exists;
        DMIN_S in;
        DMLIKE_S like;
        DMNULL_S null;
        DMQUANTIFIED_S quantified;
    } data;
};

struct DMNOT_S {
    DMBOOLEXPR_S* operand;
};

// Chains of OR (and of AND) are right-nested: `left` is the first term,
// `right` the rest. Walk them with a loop: a chain may be thousands long.
struct DMOR_S {
    DMBOOLEXPR_S* left;
    DMBOOLEXPR_S* right;
};

struct DMAND_S {
    DMBOOLEXPR_S* left;
    DMBOOLEXPR_S* right;
};

// Boolean expression types.
constexpr int DM_BOOL_NOT = 1;
constexpr int DM_BOOL_OR = 2;
constexpr int DM_BOOL_AND = 3;
constexpr int DM_BOOL_PREDICATE = 4;

struct DMBOOLEXPR_S {
    int type;  // DM_BOOL_*
    union {
        DMNOT_S not_;
        DMOR_S or_;
        DMAND_S and_;
        DMPREDICATE_S* predicate;
    } data;
};

// ---- queries ----

struct DMSUBLIST_S {
    DMEXPRESSION_S* expression;
    const char* columnalias;
    DMQUALIFIEDTABLENAME_S* qualifiedname;  // table.* instead of an expression
};

struct DMSORTSPEC_S {
    int asc;  // 1 ascending (default), 0 DESC
    DMCOLUMNNAME_S* columnname;
    int columnno;  // the number of an ORDER BY 2; 0 for a column name
};

struct DMGROUPCOLUMN_S {
    DMCOLUMNNAME_S* columnname;
    int columnno;  // always 0 from the parser
};

struct DMTABLECORR_S {
    DMQUALIFIEDTABLENAME_S* qualifiedname;
    const char* corrname;
};

// Join types.
constexpr int DM_JOIN_LEFT = 1;
constexpr int DM_JOIN_RIGHT = 2;
constexpr int DM_JOIN_FULL = 3;
constexpr int DM_JOIN_INNER = 4;
constexpr int DM_JOIN_SINGLE = 5;  // last table of a chain: no `join`, no `on`

// One node of a join chain: `table` joined (by `type`, under `on`) with
// everything reachable through `join`. `nested`: `join` is a joined table
// of its own (A LEFT OUTER JOIN (B INNER JOIN C ON ..) ON ..), whose rows
// the ON condition joins as a whole, not table after table. `left`, in
// place of `table`: a parenthesised joined table whose chain ends in a
// nested joined table, so that no node of its own could take the join that
// follows ((A LEFT OUTER JOIN (B ..) ON ..) LEFT OUTER JOIN D ON ..); its
// rows come first and this node joins them with `join`.
struct DMOUTERJOIN_S {
    int type;  // DM_JOIN_*
    DMTABLECORR_S* table;
    DMOUTERJOIN_S* join;
    DMBOOLEXPR_S* on;
    int nested;
    DMOUTERJOIN_S* left;
};

struct DMTABLEREF_S {
    int type;  // 1 table, 2 joined table
    union {
        DMTABLECORR_S* tablecorr;
        DMOUTERJOIN_S* outerjoin;
    } data;
};

struct DMUNION_S {
    int all;  // 1 UNION ALL, 0 UNION
    DMQUERY_S* query;
};

// One query specification.
struct DMQUERY_S {
    int all;                                      // 1 ALL or no quantifier, 0 DISTINCT
    ks::sql::NodeList<DMSUBLIST_S*>* selectlist;  // null for "*"
    ks::sql::NodeList<DMTABLEREF_S*>* from;
    DMBOOLEXPR_S* where;
    ks::sql::NodeList<DMGROUPCOLUMN_S*>* group;
    DMBOOLEXPR_S* having;
    ks::sql::NodeList<DMSORTSPEC_S*>* orderlist;  // only inside parentheses
};

// ---- DML statements ----

struct DMDELETETREE_S {
    DMQUALIFIEDTABLENAME_S* qualifiedname;
    const char* cursorname;  // positioned delete
    DMBOOLEXPR_S* where;     // searched delete
};

struct DMINSERTTREE_S {
    DMQUALIFIEDTABLENAME_S* qualifiedname;
    ks::sql::NodeList<const char*>* columnidlist;   // null without column list
    ks::sql::NodeList<DMEXPRESSION_S*>* valuelist;  // VALUES form
    DMQUERY_S* query;                               // SELECT form
};

struct DMSELECTTREE_S {
    DMQUERY_S* query;
    ks::sql::NodeList<DMCOLUMNNAME_S*>* updatecolumnlist;  // FOR UPDATE OF
    ks::sql::NodeList<DMUNION_S*>* unionlist;
    ks::sql::NodeList<DMSORTSPEC_S*>* orderlist;
};

struct DMUPDATECOLUMN_S {
    const char* columnid;
    DMEXPRESSION_S* expression;  // null for SET column = NULL
};

struct DMUPDATETREE_S {
    DMQUALIFIEDTABLENAME_S* qualifiedname;
    const char* cursorname;
    ks::sql::NodeList<DMUPDATECOLUMN_S*>* setlist;
    DMBOOLEXPR_S* where;
};

// ---- DDL statements ----

struct DDQUALIFIEDTABLENAME_S {
    const char* catalog;
    const char* schema;
    const char* name;
};

struct DDDATATYPE {
    int sqltype;  // ODBC SQL type code
    long precision;
    unsigned short scale;
};

// Key types.
constexpr int DD_KEY_NONE = 0;
constexpr int DD_KEY_PRIMARY = 1;
constexpr int DD_KEY_RELATIVE = 2;
constexpr int DD_KEY_UNIQUE = 3;
constexpr int DD_KEY_DUPLICATE = 4;

struct DDCOLDEFINITION_S {
    const char* name;
    int icol;  // left to later stages
    DDDATATYPE* datatype;
    int nullable;     // 1, or 0 after NOT NULL
    int keytype;      // DD_KEY_*
    int compression;  // key compression, 0 when none
};

// Table constraint types.
constexpr int DD_CONSTRAINT_DATA = 1;  // DATA COMPRESSED(n)
constexpr int DD_CONSTRAINT_KEY = 2;
constexpr int DD_CONSTRAINT_FILENAME = 3;
constexpr int DD_CONSTRAINT_FILETYPE = 4;

struct DDTABLECONSTRAINT_S {
    int type;     // DD_CONSTRAINT_*
    int keytype;  // type 2: DD_KEY_PRIMARY, DD_KEY_UNIQUE or DD_KEY_DUPLICATE
    ks::sql::NodeList<const char*>* colidlist;
    int compression;
    const char* filename;
    int filetype;  // 0 for an unknown name
};

struct DDCOLELEMENT_S {
    int type;  // 1 column definition, 2 table constraint
    union {
        DDCOLDEFINITION_S* coldef;
        DDTABLECONSTRAINT_S* tableconst;
    } data;
};

struct DDCREATETABLETREE_S {
    DDQUALIFIEDTABLENAME_S* qualifiedname;
    ks::sql::NodeList<DDCOLELEMENT_S*>* colelements;  // a null element after an error
    int compression;                                  // not set by the parser
    int existing;  // 1: ON EXISTING FILE, the file is described, not made
};

struct DDDROPTABLETREE_S {
    DDQUALIFIEDTABLENAME_S* qualifiedname;
};

// ---- one statement ----

struct SQL_PARSE_TREE_S {
    int type;  // SQL_TREE_*
    union {
        DDCREATETABLETREE_S* createtable;
        DDDROPTABLETREE_S* droptable;
        DMDELETETREE_S* delete_;
        DMINSERTTREE_S* insert;
        DMSELECTTREE_S* select;  // types 5 and 6
        DMUPDATETREE_S* update;
    } data;
};
