// A published script translated into the dialect, record by record: the
// DDL's types, CREATE INDEX folded into its table's definition as a key (or
// left out), the statements respelled, and what of the list of intended
// differences each holds.
#pragma once

#include <string>
#include <vector>

#include "harness/slt/differences.h"
#include "tools/sqlshell/logicscript.h"

namespace ks::slt {

// The length of the VARCHAR a TEXT column becomes.
inline constexpr int kTextLength = 64;

enum class IndexForm {
    kKeys,  // each CREATE INDEX a UNIQUE or DUPLICATE key of its table
    kNone,  // no CREATE INDEX has an effect
    // As kKeys, but a DUPLICATE key that would be its table's first key is
    // left out: on GnuCOBOL files the first key is the record key, which holds
    // each value once.
    kUniqueFirstKeys,
};

struct TranslatedRecord {
    sqlshell::ScriptRecord record;  // in the dialect
    std::vector<Construct> constructs;
    // A query's standard meaning written out, when it differs (a statement
    // is translated into its standard meaning).
    std::string standard;
    bool folded = false;  // a CREATE INDEX taken into its table's definition
};

struct Translation {
    std::vector<TranslatedRecord> records;
    bool indexes = false;  // some CREATE INDEX was folded
};

Translation TranslateScript(const sqlshell::Script& script, IndexForm form);

}  // namespace ks::slt
