// The printed plan of a prepared statement.
#include "lib/sql/planner/explain.h"

#include <sstream>
#include <string_view>

#include "lib/sql/machine/codelisting.h"
#include "lib/sql/planner/keys/accessplanner.h"
#include "lib/sql/planner/planner.h"
#include "lib/sql/planner/rowindex.h"

namespace ks::sql::planner {

namespace {

// One line of the tree and the lines below it.
struct Node {
    std::string text;
    std::vector<Node> children;
};

// The table's name, and the correlation name it is read under where that
// differs: "ORDERS AS O".
std::string TableName(const DMBASETABLE_S& base) {
    const char* table = base.table != nullptr ? base.table->name : nullptr;
    if (base.name == nullptr) {
        return table != nullptr ? table : "(temporary table)";
    }
    if (table == nullptr || std::string_view(table) == base.name) {
        return base.name;
    }
    return std::string(table) + " AS " + base.name;
}

// "A=?", "B IN (3 values)", "C IN (subquery)".
std::string PredicateText(const DMACCESSPREDICATE_S& p) {
    std::string text = p.column != nullptr && p.column->name != nullptr
                           ? std::string(p.column->name)
                       : p.column == nullptr && p.tested >= 0 ? std::string("expression")
                                                              : std::string("(derived)");
    switch (p.type) {
        case DM_PREDICATE_LIST:
            return text + " IN (" + std::to_string(Elements<DBCLEN>(p.data.list).size()) +
                   " values)";
        case DM_PREDICATE_SUBQUERY:
            return text + " IN (subquery)";
        default:
            return text +
                   (p.relation == DM_REL_GENERIC ? std::string(" compared with ")
                                                 : std::string(RelationSymbol(p.relation))) +
                   "?";
    }
}

// "KEY 2 (A=? AND B>?)": the key and the range its predicates set;
// "COVERING KEY 2 (...)" where the key's entries are read without records.
std::string KeyText(const DMKEYPLAN_S& key) {
    std::string text =
        std::string(key.keyonly != 0 ? "COVERING KEY " : "KEY ") + std::to_string(key.ikey);
    std::string range;
    for (const DMACCESSPREDICATE_S* p : Elements<DMACCESSPREDICATE_S>(key.predicatelist)) {
        if (p->type != DM_PREDICATE_GAP) {
            range += (range.empty() ? "" : " AND ") + PredicateText(*p);
        }
    }
    return range.empty() ? text : text + " (" + range + ")";
}

std::string_view JoinName(int type) {
    switch (type) {
        case DM_JOIN_LEFT:
            return " (LEFT OUTER JOIN)";
        case DM_JOIN_RIGHT:
            return " (RIGHT OUTER JOIN)";
        case DM_JOIN_FULL:
            return " (FULL OUTER JOIN)";
        default:
            return "";
    }
}

// "SCAN T", "SCAN T USING KEY 1" (read in the key's order), "SEARCH T USING
// KEY 1 (A=?)", alternatives of an OR joined by " OR "; "SEARCH T USING ROW
// INDEX (A=?)" for a table read once into an index of its rows, "SCAN T
// USING ROW INDEX" where each read hands out every row of that index;
// "SEARCH T USING KEY 1 (A=?) THEN ROW INDEX (A=?)" for a table read by
// key until the index pays.
std::string TableText(const DMBASETABLE_S& base, int accesskey) {
    const std::vector<DMKEYPLAN_S*> keys = Elements<DMKEYPLAN_S>(base.accesslist);
    const std::string name = TableName(base);
    if (keys.empty() && base.rowindex != nullptr && base.rowindex->predicate != nullptr) {
        return "SEARCH " + name + " USING ROW INDEX (" + PredicateText(*base.rowindex->predicate) +
               ")";
    }
    if (keys.empty() && base.rowindex != nullptr) {
        return "SCAN " + name + " USING ROW INDEX";
    }
    if (keys.empty()) {
        return "SCAN " + name + (accesskey > 0 ? " USING KEY " + std::to_string(accesskey) : "");
    }
    std::string text = "SEARCH " + name + " USING ";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        text += (i == 0 ? "" : " OR ") + KeyText(*keys[i]);
    }
    if (base.rowindex != nullptr && base.rowindex->predicate != nullptr) {
        text += " THEN ROW INDEX (" + PredicateText(*base.rowindex->predicate) + ")";
    }
    return text;
}

void AppendTables(const DMTABLE_S& table, std::vector<Node>& out) {
    switch (table.type) {
        case DM_TABLE_BASE:
            out.push_back({TableText(table.table.base, table.accesskey), {}});
            break;
        case DM_TABLE_OUTER:
            if (table.table.outer.unit != nullptr) {
                // A nested joined table read as a unit: its tables under
                // the join, in reading order.
                Node unit{"UNIT" + std::string(JoinName(table.table.outer.type)), {}};
                AppendTables(*table.table.outer.unit, unit.children);
                out.push_back(std::move(unit));
            } else if (table.table.outer.base != nullptr) {
                out.push_back({TableText(*table.table.outer.base, 0) +
                                   std::string(JoinName(table.table.outer.type)),
                               {}});
            }
            break;
        case DM_TABLE_JOINED:
            for (const DMTABLE_S* entry : Elements<DMTABLE_S>(table.table.joined.tablelist)) {
                AppendTables(*entry, out);
            }
            break;
        default:
            break;
    }
}

// Why the rows of `plan` pass the temporary table it reads.
std::string TemporaryText(const DMQUERYPLAN_S& plan) {
    std::string stages;
    auto add = [&](std::string_view stage) {
        stages += (stages.empty() ? "" : ", ") + std::string(stage);
    };
    const bool set_functions =
        plan.setfunctionlist != nullptr && plan.setfunctionlist->first != nullptr;
    if (plan.group != nullptr) {
        add("GROUP BY");
    } else if (set_functions && plan.all != 0 && plan.order == nullptr) {
        add("SET FUNCTIONS");
    }
    if (plan.all == 0) {
        add("DISTINCT");
    }
    if (plan.order != nullptr) {
        add("ORDER BY");
    }
    return "TEMPORARY TABLE" + (stages.empty() ? "" : " FOR " + stages);
}

// The tables of a query in reading order; a plan fed by a dependent one
// reads a temporary table the dependent plan fills.
void AppendQuery(DBCHANDLE queue, DMQUERYPLAN_S* plan, std::vector<Node>& out) {
    if (plan == nullptr) {
        return;
    }
    if (plan->dependent != nullptr) {
        Node temporary{TemporaryText(*plan), {}};
        AppendQuery(queue, plan->dependent, temporary.children);
        out.push_back(std::move(temporary));
        return;
    }
    DMMakeAccessPlanOnceS(queue, plan);
    if (plan->table != nullptr) {
        AppendTables(*plan->table, out);
    }
}

// DELETE and UPDATE: searched, or positioned on a cursor's row.
void ChangeNode(Node& node, DBCHANDLE queue, std::string_view head,
                const KSTCHAR_T* table, const KSTCHAR_T* cursor, DMQUERYPLAN_S* query) {
    node.text = std::string(head) + (table != nullptr ? " " + std::string(table) : "");
    if (cursor != nullptr) {
        node.text += " WHERE CURRENT OF " + std::string(cursor);
    }
    AppendQuery(queue, query, node.children);
}

Node PlanNode(DBCHANDLE queue, SQL_ACCESS_PLAN_S& plan) {
    Node node;
    switch (plan.type) {
        case SQL_PLAN_CREATE_TABLE:
            node.text = "CREATE TABLE";
            break;
        case SQL_PLAN_DROP_TABLE:
            node.text = "DROP TABLE";
            break;
        case SQL_PLAN_SELECT:
        case SQL_PLAN_SELECT_FOR_UPDATE:
            node.text = plan.type == SQL_PLAN_SELECT ? "SELECT" : "SELECT FOR UPDATE";
            AppendQuery(queue, plan.data.select.query, node.children);
            break;
        case SQL_PLAN_DELETE:
            ChangeNode(node, queue, "DELETE", plan.data.delete_.tablename,
                       plan.data.delete_.cursorname, plan.data.delete_.query);
            break;
        case SQL_PLAN_INSERT: {
            const DMBASETABLE_S* target = plan.data.insert.basetable;
            node.text = "INSERT INTO " + (target != nullptr ? TableName(*target) : std::string());
            if (plan.data.insert.materialize != 0) {
                node.text += " (all rows read first)";
            }
            AppendQuery(queue, plan.data.insert.query, node.children);
            break;
        }
        case SQL_PLAN_UPDATE:
            ChangeNode(node, queue, "UPDATE", plan.data.update.tablename,
                       plan.data.update.cursorname, plan.data.update.query);
            break;
        case SQL_PLAN_UNION: {
            node.text = plan.data.union_.all != 0 ? "UNION ALL" : "UNION";
            Node temporary{"TEMPORARY TABLE FOR UNION", {}};
            for (DMUNIONQUERY_S* member :
                 Elements<DMUNIONQUERY_S>(plan.data.union_.querylist)) {
                Node query{"QUERY", {}};
                AppendQuery(queue, member->query, query.children);
                temporary.children.push_back(std::move(query));
            }
            node.children.push_back(std::move(temporary));
            break;
        }
        default:
            node.text = "PLAN " + std::to_string(plan.type);
            break;
    }
    return node;
}

void Print(const Node& node, const std::string& prefix, bool last, bool top,
           std::vector<std::string>& lines) {
    lines.push_back(top ? node.text : prefix + (last ? "`--" : "|--") + node.text);
    const std::string below = top ? "" : prefix + (last ? "   " : "|  ");
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        Print(node.children[i], below, i + 1 == node.children.size(), false, lines);
    }
}

}  // namespace

std::string_view RelationSymbol(int relation) {
    switch (relation) {
        case DM_REL_EQ:
            return "=";
        case DM_REL_LT:
            return "<";
        case DM_REL_LE:
            return "<=";
        case DM_REL_GT:
            return ">";
        case DM_REL_GE:
            return ">=";
        default:
            return "?";  // computed when the table is read
    }
}

std::vector<std::string> ExplainPlans(DBCHANDLE queue, SQLSTATEMENT_S* statement) {
    std::vector<std::string> lines;
    if (statement == nullptr) {
        return lines;
    }
    for (SQL_ACCESS_PLAN_S* plan : Elements<SQL_ACCESS_PLAN_S>(statement->planlist)) {
        Print(PlanNode(queue, *plan), "", true, true, lines);
    }
    return lines;
}

std::vector<std::string> ExplainCode(const SQLSTATEMENT_S* statement) {
    std::vector<std::string> lines;
    if (statement == nullptr || statement->hexecobj == nullptr) {
        return lines;
    }
    std::istringstream listing(
        ks::sql::machine::ListCode(*static_cast<const EXECOBJECT*>(statement->hexecobj), 0));
    for (std::string line; std::getline(listing, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace ks::sql::planner
