// DELETE, INSERT, SELECT and UPDATE statements and their entries.
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/sqllexer/keywords.h"
#include "lib/sqlparser/parser.h"

namespace ks::sql::parser {

// DELETE FROM table-name [WHERE CURRENT OF cursor | WHERE condition].
SQL_PARSE_TREE_S* Parser::Delete() {
    SQL_PARSE_TREE_S* tree = NewTree(SQL_TREE_DELETE);
    auto* delete_ = New<DMDELETETREE_S>();
    tree->data.delete_ = delete_;
    Advance();
    Consume(DBC_KW_FROM);
    delete_->qualifiedname = TableName();
    // Passes both fields by reference; at most one of them is filled, depending on what follows
    // WHERE.
    PositionedOrSearched(delete_->cursorname, delete_->where);
    return tree;
}

// UPDATE table-name SET column "=" (expression | NULL) {"," ...}
// [WHERE CURRENT OF cursor | WHERE condition].
SQL_PARSE_TREE_S* Parser::Update() {
    SQL_PARSE_TREE_S* tree = NewTree(SQL_TREE_UPDATE);
    auto* update = New<DMUPDATETREE_S>();
    tree->data.update = update;
    Advance();
    update->qualifiedname = TableName();
    Consume(DBC_KW_SET);
    update->setlist = NewList<DMUPDATECOLUMN_S*>();
    do {
        // An empty list marks the first round, which has no comma to skip. In later rounds the
        // loop condition has just seen the comma, so Advance can step over it unchecked.
        if (!update->setlist->empty()) {
            Advance();  // ","
        }
        auto* column = New<DMUPDATECOLUMN_S>();
        column->columnid = Name();
        Consume(DBC_TOKEN_EQUAL);
        // NULL leaves the expression field as the fresh node has it. A reader of the tree
        // recognises SET c = NULL by the missing expression.
        if (Is(DBC_KW_NULL)) {
            Advance();
        } else {
            column->expression = Expression();
        }
        Append(update->setlist, column);
    } while (Is(DBC_TOKEN_COMMA));
    PositionedOrSearched(update->cursorname, update->where);
    return tree;
}

// Shared tail of DELETE and UPDATE. Without WHERE neither output is touched, so both must already
// hold the value that stands for "absent". WHERE CURRENT OF sets only the cursor name, and other
// conditions set only the search condition.
void Parser::PositionedOrSearched(const char*& cursorname, DMBOOLEXPR_S*& where) {
    if (!Is(DBC_KW_WHERE)) {
        return;
    }
    Advance();
    if (Is(DBC_KW_CURRENT)) {
        Advance();
        Consume(DBC_KW_OF);
        cursorname = Name();
    } else {
        where = SearchCondition();
    }
}

// INSERT INTO table-name ["(" column {"," column} ")"]
// (VALUES "(" value {"," value} ")" | query-specification).
SQL_PARSE_TREE_S* Parser::Insert() {
    SQL_PARSE_TREE_S* tree = NewTree(SQL_TREE_INSERT);
    auto* insert = New<DMINSERTTREE_S>();
    tree->data.insert = insert;
    Advance();
    Consume(DBC_KW_INTO);
    insert->qualifiedname = TableName();
    // The list is created only when a parenthesis follows the table name, so an INSERT without
    // columns can be told from one that names them.
    if (Is(DBC_TOKEN_LEFT_PAREN)) {
        Advance();
        insert->columnidlist = NewList<const char*>();
        Append(insert->columnidlist, Name());
        while (Is(DBC_TOKEN_COMMA)) {
            Advance();
            Append(insert->columnidlist, Name());
        }
        Consume(DBC_TOKEN_RIGHT_PAREN);
    }
    // Either query or valuelist is filled, never both. SELECT must still be the current token,
    // because QuerySpecification is called without skipping it.
    if (Is(DBC_KW_SELECT)) {
        insert->query = QuerySpecification();
    } else if (Is(DBC_KW_VALUES)) {
        Advance();
        Consume(DBC_TOKEN_LEFT_PAREN);
        insert->valuelist = NewList<DMEXPRESSION_S*>();
        Append(insert->valuelist, InsertValue());
        while (Is(DBC_TOKEN_COMMA)) {
            Advance();
            Append(insert->valuelist, InsertValue());
        }
        Consume(DBC_TOKEN_RIGHT_PAREN);
    } else {
        Error("Missing value list in an INSERT statement  ");
    }
    return tree;
}

// query-specification [FOR UPDATE [OF column {"," column}] | union {union}
// [order-by] | order-by].
SQL_PARSE_TREE_S* Parser::Select() {
    SQL_PARSE_TREE_S* tree = NewTree(SQL_TREE_SELECT);
    auto* select = New<DMSELECTTREE_S>();
    tree->data.select = select;
    select->query = QuerySpecification();
    // The three endings exclude each other. After FOR UPDATE no UNION or ORDER BY is read here,
    // and such a token is left over for the caller.
    if (Is(DBC_KW_FOR)) {
        Advance();
        Consume(DBC_KW_UPDATE);
        // The tree starts as a plain SELECT and changes its type here, since FOR UPDATE shows up
        // only after the whole query has been read.
        tree->type = SQL_TREE_SELECT_FOR_UPDATE;
        if (Is(DBC_KW_OF)) {
            Advance();
            select->updatecolumnlist = NewList<DMCOLUMNNAME_S*>();
            Append(select->updatecolumnlist, ColumnReference());
            while (Is(DBC_TOKEN_COMMA)) {
                Advance();
                Append(select->updatecolumnlist, ColumnReference());
            }
        }
    } else if (Is(DBC_KW_UNION)) {
        select->unionlist = NewList<DMUNION_S*>();
        while (Is(DBC_KW_UNION)) {
            Append(select->unionlist, Union());
        }
        // ORDER BY is read after the last UNION, so it belongs to the select node as a whole and
        // not to one part of the union.
        if (Is(DBC_KW_ORDER)) {
            select->orderlist = OrderBy();
        }
    } else if (Is(DBC_KW_ORDER)) {
        select->orderlist = OrderBy();
    }
    return tree;
}

// Common path of the statement entries in both DDL and DML. The null test comes first because the
// parser is built from a reference to the context; a missing context or token list gives null
// without a message from here.
SQL_PARSE_TREE_S* RunStatement(DBCHANDLE hMsgQueue, DM_PARSE_CONTEXT_S* Parse,
                               Parser::Production production) {
    if (Parse == nullptr || Parse->tokens == nullptr) {
        return nullptr;
    }
    return ks::GuardEntry(
        static_cast<SQL_PARSE_TREE_S*>(nullptr),
        [&] {
            // The parser is created inside the guarded call, so its construction is covered as
            // well as the parsing. It ends with the lambda, so the returned tree must not point
            // into it.
            Parser parser(hMsgQueue, *Parse);
            return parser.Run(production);
        },
        ks::dbc::ReportTo(hMsgQueue));
}

}  // namespace ks::sql::parser

using ks::sql::parser::Parser;
using ks::sql::parser::RunStatement;

// Like the three entries below, this one differs only in the method it names; the heap argument is
// ignored.
SQL_PARSE_TREE_S* DMParseDeleteS(DBCHANDLE hMsgQueue, KSHEAP /*Heap*/, DM_PARSE_CONTEXT_S* Parse) {
    return RunStatement(hMsgQueue, Parse, &Parser::Delete);
}

SQL_PARSE_TREE_S* DMParseInsertS(DBCHANDLE hMsgQueue, KSHEAP /*Heap*/, DM_PARSE_CONTEXT_S* Parse) {
    return RunStatement(hMsgQueue, Parse, &Parser::Insert);
}

SQL_PARSE_TREE_S* DMParseSelectS(DBCHANDLE hMsgQueue, KSHEAP /*Heap*/, DM_PARSE_CONTEXT_S* Parse) {
    return RunStatement(hMsgQueue, Parse, &Parser::Select);
}

SQL_PARSE_TREE_S* DMParseUpdateS(DBCHANDLE hMsgQueue, KSHEAP /*Heap*/, DM_PARSE_CONTEXT_S* Parse) {
    return RunStatement(hMsgQueue, Parse, &Parser::Update);
}
