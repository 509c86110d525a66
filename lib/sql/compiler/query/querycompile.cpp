// unity: alone
// The compilation record's helpers and the names of messages.
#include "lib/sql/compiler/query/querycompile.h"

#include <initializer_list>

#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/dbclist.h"
#include "lib/dbc/messages/dbctable.h"

namespace ks::sql::compiler {

namespace {

// Only the 26 ASCII capitals change; other bytes pass through whatever the locale.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

void* Compile::Allocate(std::size_t size) const {
    void* block = DBCAllocS(queue, statement->heap, static_cast<KSSIZE_T>(size));
    // Zeroing lets New hand out records whose pointers are null and counts zero without running a
    // constructor.
    if (block != nullptr) {
        std::memset(block, 0, size);
    }
    return block;
}

KSTCHAR_T* Compile::Copy(std::string_view text) const {
    // The extra byte stays zero from Allocate and terminates the copy, as a string_view need not
    // end in one.
    auto* copy = static_cast<KSTCHAR_T*>(Allocate(text.size() + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text.data(), text.size());
    }
    return copy;
}

KSLIST Compile::List() const {
    return DBCCreateListS(queue, statement->heap);
}

KSTABLE Compile::Table(int count) const {
    return DBCCreateTableS(queue, statement->heap, count);
}

DBCLEN Compile::Cell() const {
    return DBCExecObjectAddDataS(queue, code(), sizeof(DBCEXECINTPTR), sizeof(DBCEXECINTPTR));
}

void Compile::Append(KSLIST list, void* element) const {
    DBCAppendListS(queue, list, element);
}

void Compile::Error(const char* text, std::string_view suffix, const char* state) const {
    // The message call takes a C string, so the view is copied to get a terminator.
    const std::string appended(suffix);
    DBCRegisterMsgS(queue, state, -1, DBC_ERROR, text,
                    appended.empty() ? nullptr : appended.c_str());
}

bool Holds(KSLIST list, const DMBASETABLE_S* wanted) {
    bool held = false;
    // Tables match by address, not by name, and a null list holds none.
    ForEach<DMBASETABLE_S>(list, [&](DMBASETABLE_S* table) { held = held || table == wanted; });
    return held;
}

SQL_ACCESS_PLAN_S* NewPlan(const Compile& c, int type) {
    auto* plan = c.New<SQL_ACCESS_PLAN_S>();
    if (plan != nullptr) {
        plan->type = type;
    }
    return plan;
}

bool SameName(const char* left, const char* right) {
    // Null equals only null here: null against "" is false.
    if (left == nullptr || right == nullptr) {
        return left == right;
    }
    for (; *left != '\0' && *right != '\0'; ++left, ++right) {
        if (Lower(*left) != Lower(*right)) {
            return false;
        }
    }
    // At least one name has ended here, so "AB" against "abc" compares the terminator with 'c' and
    // fails.
    return *left == *right;
}

namespace {

std::string Quoted(std::initializer_list<const char*> qualifiers, const char* name) {
    std::string quoted = "\"";
    for (const char* qualifier : qualifiers) {
        if (Given(qualifier)) {
            quoted += qualifier;
        }
        // The opening quote counts as one character, so a dot follows a missing qualifier only
        // once an earlier one was written. Catalog "C" without a schema grows to "C. and then "C..
        // before the name; a schema alone gets no leading dot.
        if (quoted.size() > 1) {
            quoted += '.';
        }
    }
    if (Given(name)) {
        quoted += name;
    }
    return quoted + '"';
}

}  // namespace

std::string QuotedName(const char* catalog, const char* schema, const char* name) {
    return Quoted({catalog, schema}, name);
}

std::string QuotedColumnName(const DMCOLUMNNAME_S* name) {
    return Quoted({name->catalog, name->schema, name->tablename}, name->columnid);
}

}  // namespace ks::sql::compiler
