// The statements of an SQL script, per selected table.
#include "generator/cobol/sqlscript.h"

#include <algorithm>

#include "generator/cobol/indexnames.h"
#include "generator/cobol/runsteps.h"
#include "generator/cobol/worktables/catalogreaders.h"
#include "generator/cobol/worktables/worktables.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::cobolgen {

namespace {

// "DECLARE" or "CREATE TABLE" with the table, qualified by `SchemaName`, or
// else by the object's own schema.
std::string TableHead(std::string_view verb, std::string_view tail, const ObjectRow& object,
                      const GeneratorSettings& settings, const std::string& q) {
    const std::string& schema =
        !settings.SchemaName.empty() ? settings.SchemaName : object.schema_name;
    std::string head = std::string(verb) + " ";
    if (!schema.empty()) {
        head += QuotedName(schema, q) + ".";
    }
    return head + QuotedName(object.object_name, q) + std::string(tail);
}

// The rows of one index, in the order the catalog gives them.
struct IndexRows {
    std::vector<SourceIndex> rows;
    std::vector<std::string> columns;
};

std::vector<IndexRows> IndexesOf(DBCHANDLE queue, PDBSCONNECTION_S source,
                                 const ObjectRow& object) {
    std::vector<IndexRows> indexes;
    ReadSourceIndexes(
        queue, source, object.catalog_name, object.schema_name, object.object_name,
        [&](const SourceIndex& index) {
            if (index.type == 0) {
                return 1;
            }
            if (indexes.empty() || indexes.back().rows.front().index_name != index.index_name) {
                indexes.emplace_back();
            }
            indexes.back().rows.push_back(index);
            if (!index.column_name.empty()) {
                indexes.back().columns.push_back(index.column_name);
            }
            return 1;
        });
    return indexes;
}

// Whether the script makes `index` with a CREATE UNIQUE INDEX statement of
// its own: one the user made (not one a database made for a key
// constraint), where index statements are written.
bool MadeByIndexStatement(const IndexRows& index, const GeneratorSettings& settings) {
    const SourceIndex& first = index.rows.front();
    return settings.GenerateCreateIndex != 0 &&
           !IsConstraintIndexName(first.index_name, first.table_name, index.columns);
}

bool IsUniqueKey(const IndexRows& index) {
    return index.rows.front().non_unique == 0 && !index.columns.empty();
}

// A table's key constraints: PRIMARY KEY for the first unique index (the
// key the driver names the primary key, which the catalog reader lists
// first, as for the other writers); UNIQUE for each further unique index
// over columns no key has yet and that no index statement of the script
// makes. Non-unique indexes add nothing.
struct KeyConstraint {
    bool primary = false;
    std::vector<std::string> columns;
};

std::vector<KeyConstraint> KeyConstraintsOf(const std::vector<IndexRows>& indexes,
                                            const GeneratorSettings& settings) {
    std::vector<KeyConstraint> keys;
    const auto primary = std::find_if(indexes.begin(), indexes.end(), IsUniqueKey);
    if (primary != indexes.end()) {
        keys.push_back({true, primary->columns});
    }
    for (auto index = indexes.begin(); index != indexes.end(); ++index) {
        if (index == primary || !IsUniqueKey(*index) || MadeByIndexStatement(*index, settings)) {
            continue;
        }
        if (std::none_of(keys.begin(), keys.end(),
                         [&](const KeyConstraint& key) { return key.columns == index->columns; })) {
            keys.push_back({false, index->columns});
        }
    }
    return keys;
}

void WriteConstraints(const std::vector<KeyConstraint>& keys, const std::string& q,
                      std::string& out) {
    for (const KeyConstraint& key : keys) {
        out += ",\n  ";
        out += key.primary ? "PRIMARY KEY(" : "UNIQUE(";
        for (std::size_t at = 0; at < key.columns.size(); ++at) {
            out += (at != 0 ? ", " : "") + QuotedName(key.columns[at], q);
        }
        out += ")";
    }
}

void WriteTable(DBCHANDLE queue, PDBSCONNECTION_S source, PDBSCONNECTION_S work,
                const ObjectRow& object, const GeneratorSettings& settings, const std::string& q,
                const std::string& head, std::string& out) {
    out += head;
    ColumnDefinitionContext context{q, "  ", 30, true};
    std::size_t columns = 0;
    const bool failed_before = DBCGetMsgCodeS(queue) < 0;
    ReadSourceColumns(queue, source, object.catalog_name, object.schema_name, object.object_name,
                      [&](const SourceColumn& column) {
                          WriteColumnDefinition(queue, work, context, column, out);
                          ++columns;
                          return 1;
                      });
    ColumnsFound(queue, object, columns);
    // A source that failed the columns fails the indexes for the same reason.
    const bool failed = !failed_before && DBCGetMsgCodeS(queue) < 0;
    if (settings.GenerateConstraints != 0 && !failed) {
        WriteConstraints(KeyConstraintsOf(IndexesOf(queue, source, object), settings), q, out);
    }
    out += "\n);\n\n";
}

// The index's name, with the table's name in front when "Prefix index
// names" is set or when the name is one a database keeps for itself.
std::string IndexName(const SourceIndex& index, const GeneratorSettings& settings,
                      const std::string& q) {
    const bool qualified = !index.table_schem.empty() && settings.UseIndexSequence != 0;
    const std::string name = settings.PrefixIndexNames != 0 || IsReservedIndexName(index.index_name)
                                 ? index.table_name + "_" + index.index_name
                                 : index.index_name;
    return (qualified ? QuotedName(index.table_schem, q) + "." : std::string()) +
           QuotedName(name, q);
}

// Whether the script's CREATE TABLE already made `index`: a unique index
// over the columns of one of its key constraints (the index a database
// made for such a constraint would be made a second time, under a name the
// database may already have given the constraint's own).
bool MadeByCreateTable(const IndexRows& index, const std::vector<KeyConstraint>& keys,
                       const GeneratorSettings& settings) {
    return settings.GenerateCreate != 0 && settings.GenerateConstraints != 0 &&
           IsUniqueKey(index) &&
           std::any_of(keys.begin(), keys.end(),
                       [&](const KeyConstraint& key) { return key.columns == index.columns; });
}

void WriteIndexes(DBCHANDLE queue, PDBSCONNECTION_S source, const ObjectRow& object,
                  const GeneratorSettings& settings, const std::string& q, std::string& out) {
    const std::vector<IndexRows> indexes = IndexesOf(queue, source, object);
    const std::vector<KeyConstraint> keys = KeyConstraintsOf(indexes, settings);
    for (const IndexRows& index : indexes) {
        if (MadeByCreateTable(index, keys, settings)) {
            continue;
        }
        const SourceIndex& first = index.rows.front();
        out += first.non_unique != 0 ? "CREATE INDEX " : "CREATE UNIQUE INDEX ";
        out += IndexName(first, settings, q) + "\nON ";
        if (!first.table_schem.empty()) {
            out += QuotedName(first.table_schem, q) + ".";
        }
        out += QuotedName(first.table_name, q) + " (";
        for (std::size_t at = 0; at < index.columns.size(); ++at) {
            out += (at != 0 ? "," : "") + std::string("\n  ") + QuotedName(index.columns[at], q);
        }
        out += "\n);\n\n";
    }
}

}  // namespace

std::string SqlScriptText(DBCHANDLE queue, PDBSCONNECTION_S source,
                          const GeneratorSettings& settings, const std::string& q,
                          const std::vector<ObjectRow>& objects) {
    std::string out;
    PDBSCONNECTION_S work = ConnectWorkDataSource(queue);
    bool going = true;
    for (std::size_t at = 0; going && at < objects.size(); ++at) {
        const ObjectRow& object = objects[at];
        if (going && settings.GenerateDeclare != 0) {
            going = Step(settings, object, true, [&] {
                WriteTable(queue, source, work, object, settings, q,
                           TableHead("DECLARE", " TABLE (", object, settings, q), out);
            });
        }
        if (going && settings.GenerateCreate != 0) {
            going = Step(settings, object, true, [&] {
                WriteTable(queue, source, work, object, settings, q,
                           TableHead("CREATE TABLE", " (", object, settings, q), out);
            });
        }
        if (going && settings.GenerateCreateIndex != 0) {
            going = Step(settings, object, true,
                         [&] { WriteIndexes(queue, source, object, settings, q, out); });
        }
    }
    CloseWorkConnection(work);
    return out;
}

}  // namespace ks::cobolgen
