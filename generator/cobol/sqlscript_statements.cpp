// The statements of an SQL script, per selected table.
#include "generator/cobol/sqlscript.h"

#include "generator/cobol/runsteps.h"
#include "generator/cobol/worktables/catalogreaders.h"
#include "generator/cobol/worktables/worktables.h"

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

// Key constraints after the columns: the first index, when unique, as the
// primary key; further unique indexes as UNIQUE; non-unique ones add
// nothing.
void WriteConstraints(DBCHANDLE queue, PDBSCONNECTION_S source, const ObjectRow& object,
                      const std::string& q, std::string& out) {
    std::string previous;
    int indexes = 0;
    int columns = 0;
    bool open = false;
    bool started = false;
    ReadSourceIndexes(queue, source, object.catalog_name, object.schema_name, object.object_name,
                      [&](const SourceIndex& index) {
                          if (index.type == 0 || index.column_name.empty()) {
                              return 1;
                          }
                          if (!started || index.index_name != previous) {
                              started = true;
                              previous = index.index_name;
                              if (open) {
                                  out += ")";
                                  open = false;
                              }
                              ++indexes;
                              columns = 0;
                              if (index.non_unique == 0) {
                                  out += ",\n  ";
                                  out += indexes == 1 ? "PRIMARY KEY(" : "UNIQUE(";
                                  open = true;
                              }
                          }
                          if (open) {
                              out += (columns++ != 0 ? ", " : "") + QuotedName(index.column_name, q);
                          }
                          return 1;
                      });
    if (open) {
        out += ")";
    }
}

void WriteTable(DBCHANDLE queue, PDBSCONNECTION_S source, PDBSCONNECTION_S work,
                const ObjectRow& object, const GeneratorSettings& settings, const std::string& q,
                const std::string& head, std::string& out) {
    out += head;
    ColumnDefinitionContext context{q, "  ", 30, true};
    ReadSourceColumns(queue, source, object.catalog_name, object.schema_name, object.object_name,
                      [&](const SourceColumn& column) {
                          WriteColumnDefinition(queue, work, context, column, out);
                          return 1;
                      });
    if (settings.GenerateConstraints != 0) {
        WriteConstraints(queue, source, object, q, out);
    }
    out += "\n);\n\n";
}

std::string IndexName(const SourceIndex& index, const GeneratorSettings& settings,
                      const std::string& q) {
    const bool qualified = !index.table_schem.empty() && settings.UseIndexSequence != 0;
    const std::string name = settings.PrefixIndexNames != 0
                                 ? index.table_name + "_" + index.index_name
                                 : index.index_name;
    return (qualified ? QuotedName(index.table_schem, q) + "." : std::string()) +
           QuotedName(name, q);
}

void WriteIndexes(DBCHANDLE queue, PDBSCONNECTION_S source, const ObjectRow& object,
                  const GeneratorSettings& settings, const std::string& q, std::string& out) {
    std::string previous;
    bool begun = false;
    int columns = 0;
    ReadSourceIndexes(queue, source, object.catalog_name, object.schema_name, object.object_name,
                      [&](const SourceIndex& index) {
                          if (index.type == 0) {
                              return 1;
                          }
                          if (!begun || index.index_name != previous) {
                              if (begun) {
                                  out += "\n);\n\n";
                              }
                              begun = true;
                              previous = index.index_name;
                              columns = 0;
                              out += index.non_unique != 0 ? "CREATE INDEX " : "CREATE UNIQUE INDEX ";
                              out += IndexName(index, settings, q) + "\nON ";
                              if (!index.table_schem.empty()) {
                                  out += QuotedName(index.table_schem, q) + ".";
                              }
                              out += QuotedName(index.table_name, q) + " (";
                          }
                          if (!index.column_name.empty()) {
                              out += (columns++ != 0 ? "," : "") + std::string("\n  ") +
                                     QuotedName(index.column_name, q);
                          }
                          return 1;
                      });
    if (begun) {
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
