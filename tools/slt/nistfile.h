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

struct NistStatement {
    int line = 0;
    std::string sql;  // without the ";"
    // The PASS comments that follow it, each without "-- PASS:nnnn".
    std::vector<std::string> passes;
    std::vector<int> pass_lines;
};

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
