// The files of the NIST SQL test suite's interactive form: a module of
// statements ended by ";", grouped in "-- TEST:nnnn" blocks, each statement
// followed by the "-- PASS:" comments that state in words what it must give;
// and the schema files, one CREATE SCHEMA whose elements are not apart by
// ";".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ks::slt {

// A PASS comment without its "-- PASS:nnnn", joined with the comments that
// continue it ("OR is between ...", "AND second HOURS = 40", a row
// "(10, 20)", or anything after one that ends with "," or ":").
struct NistPass {
    int line = 0;
    int lines = 1;
    std::string text;
};

struct NistStatement {
    int line = 0;
    std::string sql;               // without the ";"
    std::vector<NistPass> passes;  // the PASS comments that follow it
};

// Whether the PASS comment `text` continues the one before, `before`.
bool ContinuesPass(std::string_view before, std::string_view text);

struct NistTest {
    std::string number;  // "0045"
    int line = 0;
    std::vector<NistStatement> statements;
};

struct NistFile {
    std::string authorization;            // of "-- AUTHORIZATION X"
    std::vector<NistStatement> preamble;  // before the first test
    std::vector<NistTest> tests;
};

// Whether `text` reads as such a module: a "-- MODULE" or "-- TEST:" line.
bool IsNistText(std::string_view text);

NistFile ReadNistFile(std::string_view text);

// The elements of a schema file: each CREATE TABLE, CREATE VIEW and GRANT
// (the CREATE SCHEMA head left out), and the schema's authorization.
std::vector<std::string> SchemaElements(std::string_view text, std::string& authorization);

}  // namespace ks::slt
