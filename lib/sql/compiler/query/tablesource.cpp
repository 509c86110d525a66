// Loading the definitions of a statement's tables and catalog qualifiers.
#include "lib/sql/compiler/query/tablesource.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include "lib/datasrc/tables/dsconstraint.h"
#include "lib/dbc/strings/attr.h"
#include "lib/sql/compiler/query/querycompile.h"
#include "lib/wire/dbcenv.h"

namespace {

using ks::sql::compiler::Given;

// Finds the definitions of the tables a statement names, through a loader that DMSetTableSourceS
// installs for the whole process. LoadTableDefinition first turns a catalog qualifier into a
// connection string with CatalogVariable, then calls the loader; LoadTargetTable wraps the outcome
// in a table record. AppendStatementTable enters a record in the statement's list, where
// OwnDefinition and ReadsTargetElsewhere later find it again by its handle. Until a loader is
// installed, loading yields no table.
DM_TABLE_SOURCE_S& Source() {
    static DM_TABLE_SOURCE_S source{};
    return source;
}

// A catalog value (an attribute string) is at most this long.
constexpr DBCLEN kCatalogMax = 4096;
constexpr DBCLEN kAttributesMax = 4096;

}  // namespace

// The structure is copied, so the caller need not keep its own. Null takes the loader away again.
void DMSetTableSourceS(const DM_TABLE_SOURCE_S* Source_) {
    Source() = Source_ != nullptr ? *Source_ : DM_TABLE_SOURCE_S{};
}

namespace ks::sql::compiler {

// The process environment is not asked: a process variable would let
// anyone who starts the program redirect a qualified name to another
// catalog.
std::string CatalogVariable(const SQLSTATEMENT_S* statement, const char* name) {
    // The vector starts out zeroed, so the test of `value[0]` below also holds when the statement
    // has no variables. Its variables win over its environment, and an empty result means the name
    // is not set.
    std::vector<KSTCHAR_T> value(kCatalogMax);
    if (Given(statement->variables)) {
        DBCGetAttributeValueS(nullptr, statement->variables, DBC_NTS, name, DBC_NTS, value.data(),
                              kCatalogMax);
    }
    if (value[0] != '\0') {
        return value.data();
    }
    if (Given(statement->environment)) {
        if (auto entry = ks::wire::NamedEnvironmentEntry(statement->environment, name)) {
            return *entry;
        }
    }
    return {};
}

LoadedTable LoadTableDefinition(const Compile& c, const DMQUALIFIEDTABLENAME_S* name) {
    LoadedTable loaded;
    if (Given(name->catalog)) {
        loaded.connstr = CatalogVariable(c.statement, name->catalog);
        if (loaded.connstr.empty()) {
            c.Error(kTableNotFound, QuotedName(name->catalog, name->schema, name->name));
            // Tells the caller that the error is already reported. A null table without this flag
            // still needs its own error.
            loaded.refused = true;
            return loaded;
        }
    }
    if (Source().load_table_definition == nullptr) {
        return loaded;
    }
    // Only what the loader writes is read: the buffer is not cleared first.
    std::array<KSTCHAR_T, static_cast<std::size_t>(kAttributesMax)> attributes;
    attributes[0] = '\0';
    loaded.table =
        Source().load_table_definition(c.queue, c.catalog, loaded.connstr.c_str(), name->schema,
                                       name->name, attributes.data(), kAttributesMax);
    // The length is bounded by the buffer, so a text that fills it without a terminator is still
    // read only up to its end.
    loaded.attributes.assign(attributes.data(), strnlen(attributes.data(), attributes.size()));
    return loaded;
}

// Gives the table a definition of its own before it is changed, as a shared one may serve others
// too. An unshared definition is returned as it is. Null means there is no table, no matching
// statement entry or no copy, and the shared definition then stays in place.
PDSTABLE_S OwnDefinition(const Compile& c, DMBASETABLE_S* table) {
    if (table == nullptr || !DSTableSharedS(table->table)) {
        return table != nullptr ? table->table : nullptr;
    }
    SQL_BASE_TABLE_S* entry = nullptr;
    ForEach<SQL_BASE_TABLE_S>(c.statement->tablelist, [&](SQL_BASE_TABLE_S* e) {
        entry = e->handle == table->handle && e->table == table->table ? e : entry;
    });
    PDSTABLE_S copy = entry != nullptr ? DSCopyDefinitionS(c.queue, table->table) : nullptr;
    if (copy == nullptr) {
        return nullptr;
    }
    // Records made so far may point into the shared definition: the
    // statement holds it until it ends.
    entry->origin = entry->table;
    // Entry and table switch together, because the search above matches on both handle and
    // definition.
    entry->table = copy;
    table->table = copy;
    return copy;
}

// The entry takes over the definition. If it cannot be allocated, the definition is released here.
void AppendStatementTable(const Compile& c, const DMBASETABLE_S* table) {
    auto* entry = c.New<SQL_BASE_TABLE_S>();
    if (entry == nullptr) {
        DSFreeTableS(c.queue, table->table);
        return;
    }
    entry->display_name = table->name;
    entry->catalog = table->connstr;
    entry->table = table->table;
    entry->attributes = table->attributes;
    entry->mode = table->mode;
    entry->access = table->access;
    entry->handle = table->handle;
    c.Append(c.statement->tablelist, entry);
}

// Only entries listed after the target's own are compared, so the order of AppendStatementTable
// calls matters. A target without a definition never sets `after_target`, which also keeps `right`
// from being read when null.
bool ReadsTargetElsewhere(const Compile& c, const DMBASETABLE_S* target) {
    const DSTABLE_S* right = target != nullptr ? target->table : nullptr;
    bool reads = false;
    bool after_target = false;
    ForEach<SQL_BASE_TABLE_S>(c.statement->tablelist, [&](const SQL_BASE_TABLE_S* entry) {
        const DSTABLE_S* left = entry->table;
        if (right != nullptr && entry->handle == target->handle) {
            after_target = true;
            return;
        }
        if (reads || !after_target || left == nullptr) {
            return;
        }
        const bool named =
            SameName(left->name, right->name) && SameName(entry->catalog, target->connstr);
        // Two differently named definitions can describe one file, so file names are compared as
        // well; a missing or empty file name matches nothing.
        const bool same_file = left->filename != nullptr && right->filename != nullptr &&
                               *left->filename != '\0' &&
                               SameName(left->filename, right->filename);
        reads = named || same_file;
    });
    return reads;
}

// Texts are copied because `loaded` ends with this call. `connstr` holds the resolved catalog
// value, `catalog` the qualifier as written. The table is not entered in the statement's list
// here; that is left to the caller.
DMBASETABLE_S* LoadTargetTable(const Compile& c, const DMQUALIFIEDTABLENAME_S* name,
                               const char* mode) {
    LoadedTable loaded = LoadTableDefinition(c, name);
    if (loaded.table == nullptr) {
        if (!loaded.refused) {
            c.Error(kTableNotFound, QuotedName(name->catalog, name->schema, name->name));
        }
        return nullptr;
    }
    auto* table = c.New<DMBASETABLE_S>();
    if (table == nullptr) {
        DSFreeTableS(c.queue, loaded.table);
        return nullptr;
    }
    table->connstr = c.Copy(loaded.connstr);
    table->catalog = Given(name->catalog) ? c.Copy(name->catalog) : nullptr;
    table->name = c.Copy(name->name);
    table->table = loaded.table;
    table->attributes = c.Copy(loaded.attributes);
    table->mode = c.Copy(mode);
    table->handle = c.Cell();
    table->positioned = c.Cell();
    return table;
}

}  // namespace ks::sql::compiler
