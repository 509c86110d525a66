// What both variants of the COBOL file-I/O program share: the names made
// from a table's name, its file specification, COBOL literals of at most
// 40 characters, the driver block, and one object's layout read from the
// work tables.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "generator/client/dbsclient.h"
#include "generator/cobol/settings.h"
#include "generator/cobol/worktables/records.h"

namespace ks::cobolgen {

// The COBOL names of one table.
struct ObjectNames {
    std::string file;        // T
    std::string file_name;   // T-FILE-NAME
    std::string status;      // T-STATUS
    std::string record;      // T-RECORD
    std::string rdf;         // base name of the record-definition file
};

ObjectNames NamesOf(const ObjectRow& object);
// MakeCobolName of the table name (cut to 31 characters) and `suffix`.
std::string TableName(const ObjectRow& object, std::string_view suffix);

// "TBL=[schema.]table;RDF=R.rdf" and ";" with the connection string
// (without its password) when there is one, or always with
// `always_separator`.
std::string FileSpecification(const ObjectRow& object, const std::string& connect_string,
                              bool always_separator);

// `text` cut into pieces of at most 40 characters each as it stands inside
// a COBOL literal (a double quote doubled, never cut between the two).
std::vector<std::string> LiteralPieces(std::string_view text);

// Whether `text` holds a control character, which no line of a generated
// file can carry.
bool HoldsControlCharacter(std::string_view text);

// The literal lines of `object`'s file specification, each piece in double
// quotes after `indent`; one with a control character is an error in
// `queue` and writes nothing.
void WriteSpecificationLiterals(DBCHANDLE queue, const ObjectRow& object,
                                const std::string& file_spec, std::string_view indent,
                                std::string& out);

// The five comment lines naming the source's DBMS and driver, when
// `IncludeDriverInfo` is set and the connection has its information.
void WriteDriverBlock(DBCHANDLE queue, PDBSCONNECTION_S source, const GeneratorSettings& settings,
                      std::string& out);

// One object's layout as the writers read it from the work tables.
struct ObjectLayout {
    std::vector<ColumnLayout> columns;
    std::vector<KeyRow> keys;
    std::map<std::int32_t, std::vector<std::string>> key_data_names;  // by key SEQUENCE
    std::vector<ColumnLayout> key_columns;  // in key and component order
    std::int32_t record_length = 0;
};

ObjectLayout ReadObjectLayout(DBCHANDLE queue, PDBSCONNECTION_S source, const ObjectRow& object,
                              const GeneratorSettings& settings, bool with_keys);

// The selected objects in the order the work table gives them.
std::vector<ObjectRow> SelectedObjects(DBCHANDLE queue);

}  // namespace ks::cobolgen
