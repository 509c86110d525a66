// What both variants of the COBOL file-I/O program share: the names made
// from a table's name, its file specification, COBOL literals of at most
// 40 characters, the driver block, and one object's layout read from the
// work tables.
#pragma once

#include <cstdint>
#include <map>
#include <set>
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

// The names of the table numbered `number` in its program: 1 for names
// made from the table's name alone, 2, 3 ... for names made from the name
// with "-2", "-3" ... before their suffix (CUST-2, CUST-2-RECORD;
// ProgramNames).
ObjectNames NamesOf(const ObjectRow& object, int number = 1);
// MakeCobolName of the table name (cut to 31 characters) and `suffix`.
std::string TableName(const ObjectRow& object, std::string_view suffix, int number = 1);

// "TBL=[schema.]table;RDF=R.rdf" and ";" with the connection string
// (without its password) when there is one, or always with
// `always_separator`.
std::string FileSpecification(const ObjectRow& object, const std::string& connect_string,
                              bool always_separator, int number = 1);

// The names a file-I/O program declares for its tables and itself. A
// table's names are made from its name unless one of them is a name the
// program or an earlier table declares (tables "cust" and "cust_status"
// would both declare CUST-STATUS, "cust" of two schemas both CUST) or its
// record-definition file is an earlier table's: then from its name with
// "-2", "-3" ...
class ProgramNames {
  public:
    ProgramNames(const std::vector<ObjectRow>& objects, bool micro_focus);

    int NumberOf(const ObjectRow& object) const;
    ObjectNames Of(const ObjectRow& object) const { return NamesOf(object, NumberOf(object)); }
    std::string Name(const ObjectRow& object, std::string_view suffix) const {
        return TableName(object, suffix, NumberOf(object));
    }
    std::string Specification(const ObjectRow& object, const std::string& connect_string,
                              bool always_separator) const {
        return FileSpecification(object, connect_string, always_separator, NumberOf(object));
    }
    // Every name declared besides the columns' data names: files, records,
    // statuses, descriptors and their fields, keys and components,
    // paragraphs. A column named like one of them would make the name
    // ambiguous to the compiler.
    const std::set<std::string>& declared() const { return declared_; }

  private:
    std::map<std::string, int> numbers_;  // by catalog, schema, name and type
    std::set<std::string> declared_;
};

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

// `taken`: names the program declares besides the columns' data names,
// which no column gets (ProgramNames::declared).
ObjectLayout ReadObjectLayout(DBCHANDLE queue, PDBSCONNECTION_S source, const ObjectRow& object,
                              const GeneratorSettings& settings, bool with_keys,
                              const std::set<std::string>& taken = {});

// `name`, or `name` with "-2", "-3" ... when that is in `taken`; the name
// given is added to `taken`.
std::string UniqueName(const std::string& name, std::set<std::string>& taken);

}  // namespace ks::cobolgen
