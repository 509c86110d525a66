// Synthetic tables, keys with cardinalities and access predicates built by
// hand, so that the planner's decisions can be checked without compiling.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "lib/base/memory/heap.h"
#include "lib/dbc/messages/dbclist.h"
#include "tests/planner/planner_fixture.h"

namespace ks::test {

// One column as a byte range of the record. Table turns it into a column definition, with the same
// sqltype for every column.
struct ColumnShape {
    const char* name;
    DBCLEN offset;
    DBCLEN length;
    bool indexsort = true;
};

// A key component is given by its bytes and not by a column, so a key can be laid over part of a
// column or over bytes that no column covers.
struct ComponentShape {
    DBCLEN offset;
    DBCLEN length;
    std::int32_t cardinality = 1;
};

// The components' order here is their order in the key, since Table appends them one after
// another.
struct KeyShape {
    std::vector<ComponentShape> components;
    bool unique = true;
};

// Builds planner input by hand and owns all of it. Tables come first, then predicates on them,
// which Alternative adds to their search lists; Query joins the tables into a plan and Plan runs
// the planner on it. The returned pointers stay valid only as long as this object.
class Synthetic {
  public:
    Synthetic() : heap_(ks_hpcreate(4096)) {}
    ~Synthetic() {
        // Each definition came from DSAllocTableS with a heap of its own, so destroying heap_
        // would not release it.
        for (PDSTABLE_S table : definitions_) {
            DSFreeTableS(nullptr, table);
        }
        ks_hpdestroy(heap_);
    }
    // A copy would free the same definitions and the same heap a second time.
    Synthetic(const Synthetic&) = delete;
    Synthetic& operator=(const Synthetic&) = delete;

    DMBASETABLE_S* Table(const char* name, std::initializer_list<ColumnShape> columns,
                         std::initializer_list<KeyShape> keys) {
        PDSTABLE_S table = DSAllocTableS(queue_);
        definitions_.push_back(table);
        for (const ColumnShape& shape : columns) {
            PDSCOLUMN_S column = DSAllocColumnS(queue_, table->heap);
            // Column names go to the definition's heap, where the column itself lives; the base
            // table's name below goes to heap_.
            column->name = Copy(table->heap, shape.name);
            column->offset = shape.offset;
            column->length = shape.length;
            column->sqltype = 4;
            column->indexsort = shape.indexsort ? 1 : 0;
            // Inserting at the current count plus one appends, as positions start at 1. Keys and
            // components are numbered the same way.
            DSInsertColumnS(queue_, table, table->columns + 1, column);
        }
        for (const KeyShape& key_shape : keys) {
            PDSKEY_S key = DSAllocKeyS(queue_, table->heap);
            key->nonunique = key_shape.unique ? 0 : 1;
            for (const ComponentShape& c : key_shape.components) {
                PDSCOMPONENT component = DSAllocComponentS(queue_, table->heap);
                component->offset = c.offset;
                component->length = c.length;
                component->cardinality = c.cardinality;
                DSInsertComponentS(queue_, key, key->components + 1, component);
            }
            DSInsertKeyS(queue_, table, table->keys + 1, key);
        }
        auto* base = New<DMBASETABLE_S>();
        base->name = Copy(heap_, name);
        base->table = table;
        // The definition is already in the vector, so the handles are 8, 16, 24 and so on:
        // distinct, and never 0.
        base->handle = static_cast<DBCLEN>(definitions_.size()) * 8;
        base->searchlist = List();
        return base;
    }

    // A one-value predicate on the table's column, depending on `dependencies`.
    DMACCESSPREDICATE_S* Predicate(DMBASETABLE_S* table, const char* column, int relation,
                                   std::initializer_list<DMBASETABLE_S*> dependencies = {},
                                   int type = DM_PREDICATE_VALUE, int values = 1) {
        auto* p = New<DMACCESSPREDICATE_S>();
        p->type = type;
        p->column = DSGetColumnByNameS(nullptr, table->table, column, DBC_NTS);
        p->relation = relation;
        // New leaves zeros, but 0 is a valid code position, so missing code has to be set to -1
        // explicitly.
        p->genericrel = -1;
        p->predicate = -1;
        p->dependencies = List();
        for (DMBASETABLE_S* d : dependencies) {
            DBCAppendListS(queue_, p->dependencies, d);
        }
        // Only a list predicate uses `values`. The entries are zeroed blocks whose number is what
        // counts: 3 of them dump as "IN[3]".
        if (type == DM_PREDICATE_LIST) {
            p->data.list = List();
            for (int i = 0; i < values; ++i) {
                DBCAppendListS(queue_, p->data.list, New<DBCLEN>());
            }
        }
        return p;
    }

    // Appends an alternative of the predicates to the table's search list.
    void Alternative(DMBASETABLE_S* table, const std::vector<DMACCESSPREDICATE_S*>& predicates) {
        KSLIST alternative = List();
        for (DMACCESSPREDICATE_S* p : predicates) {
            DBCAppendListS(queue_, alternative, p);
        }
        // Predicates within one call are ANDed and separate calls are ORed: a call with ID= and
        // another with NAME= dump as "(ID=) OR (NAME=)".
        DBCAppendListS(queue_, table->searchlist, alternative);
    }

    struct Group {
        int type;
        std::vector<DMBASETABLE_S*> tables;
    };

    // A plan over the join groups, with the table tree compilation gives it.
    DMQUERYPLAN_S* Query(std::initializer_list<Group> groups, int orderkey = 0) {
        auto* plan = New<DMQUERYPLAN_S>();
        plan->tablelist = List();
        plan->leftjoinlist = List();
        int count = 0;
        for (const Group& g : groups) {
            auto* group = New<DMJOIN_S>();
            group->type = g.type;
            group->tablelist = List();
            group->on = g.type != DM_GROUP_PLAIN ? 7 : -1;
            group->rows = 16;
            group->unit = -1;
            for (DMBASETABLE_S* t : g.tables) {
                DBCAppendListS(queue_, group->tablelist, t);
                // The plan's flat list holds the tables of all groups in group order, beside each
                // group's own list.
                DBCAppendListS(queue_, plan->tablelist, t);
                ++count;
            }
            DBCAppendListS(queue_, plan->leftjoinlist, group);
        }
        plan->table = New<DMTABLE_S>();
        // DumpTree takes any filter from 0 up as present, so the zero left by New would show a
        // filter.
        plan->table->filter = -1;
        plan->table->accesskey = orderkey;
        if (count == 1) {
            plan->table->type = DM_TABLE_BASE;
            // The table is copied by value into the tree. Fields set on the original after this do
            // not reach the plan, and an access list set in the tree is not seen through the
            // pointer Table returned; read it with AccessOf.
            plan->table->table.base = *Items<DMBASETABLE_S>(plan->tablelist).front();
        } else {
            plan->table->type = DM_TABLE_JOINED;
            // The joined list starts empty, so DumpOrder gives an empty text until the planner has
            // filled it.
            plan->table->table.joined.tablelist = List();
        }
        return plan;
    }

    // The planner gets the object's own heap, so what it allocates there is released together with
    // the tables' structures.
    DBCRETURN Plan(DMQUERYPLAN_S* plan) { return DMCreateAccessPlanS(queue_, heap_, plan); }

  private:
    template <typename T>
    T* New() {
        auto* block = static_cast<T*>(ks_hpalloc(heap_, sizeof(T)));
        // No constructor runs, so T must be a plain struct; zeroing gives it null pointers and
        // zero counts.
        std::memset(block, 0, sizeof(T));
        return block;
    }
    KSLIST List() { return DBCCreateListS(queue_, heap_); }
    static KSTCHAR_T* Copy(KSHEAP heap, const char* text) {
        auto* copy = static_cast<KSTCHAR_T*>(ks_hpalloc(heap, std::strlen(text) + 1));
        std::memcpy(copy, text, std::strlen(text) + 1);
        return copy;
    }

    // Declared first and so destroyed last, after the destructor's body has released the
    // definitions and the heap.
    ScopedQueue queue_;
    KSHEAP heap_;
    std::vector<PDSTABLE_S> definitions_;
};

// "key=1 card=3 nv=33 v=66 len=4 [gap2 | C2=]" per alternative, joined by " ; ";
// "sequential" without an access list.
inline std::string DumpAccess(const DMBASETABLE_S& table) {
    if (table.accesslist == nullptr) {
        return "sequential";
    }
    std::string text;
    for (DMKEYPLAN_S* plan : Items<DMKEYPLAN_S>(table.accesslist)) {
        text += text.empty() ? "" : " ; ";
        text += "key=" + std::to_string(plan->ikey) + " card=" + std::to_string(plan->cardinality) +
                " nv=" + std::to_string(plan->non_value_percentage) +
                " v=" + std::to_string(plan->value_percentage) +
                " len=" + std::to_string(plan->length) + " [";
        bool first = true;
        // Segments of the key are separated by " | " and the candidates for one segment by ",":
        // "[ID= | C2=,C2>]" is two segments, the second with two candidates.
        for (auto* segment : Items<DMKEYVALUECANDIDATES_S>(plan->keyvaluecandidateslist)) {
            text += first ? "" : " | ";
            first = false;
            bool firstcandidate = true;
            for (DMACCESSPREDICATE_S* p :
                 Items<DMACCESSPREDICATE_S>(segment->accesspredicatelist)) {
                text += (firstcandidate ? "" : ",") + DumpPredicate(p);
                firstcandidate = false;
            }
        }
        text += "]";
    }
    return text;
}

// The reading order of a planned join: "A B outer1(C)".
inline std::string DumpOrder(const DMQUERYPLAN_S* plan) {
    if (plan->table->type == DM_TABLE_BASE) {
        return TableName(plan->table->table.base);
    }
    std::string text;
    for (DMTABLE_S* entry : Items<DMTABLE_S>(plan->table->table.joined.tablelist)) {
        text += text.empty() ? "" : " ";
        // An outer entry holds a pointer to its table, a base entry the table itself, hence the
        // dereference in one branch only.
        text += entry->type == DM_TABLE_OUTER ? "outer" + std::to_string(entry->table.outer.type) +
                                                    "(" + TableName(*entry->table.outer.base) + ")"
                                              : TableName(entry->table.base);
    }
    return text;
}

// The access of the table named `name` in the planned tree.
inline std::string AccessOf(const DMQUERYPLAN_S* plan, const std::string& name) {
    // With a single table `name` is not compared: its access is returned whatever name was asked
    // for.
    if (plan->table->type == DM_TABLE_BASE) {
        return DumpAccess(plan->table->table.base);
    }
    for (DMTABLE_S* entry : Items<DMTABLE_S>(plan->table->table.joined.tablelist)) {
        const DMBASETABLE_S& base =
            entry->type == DM_TABLE_OUTER ? *entry->table.outer.base : entry->table.base;
        // The first match in reading order wins, so tables that share a name cannot be told apart
        // here.
        if (TableName(base) == name) {
            return DumpAccess(base);
        }
    }
    return "no table " + name;
}

}  // namespace ks::test
