// A repository of each store with the work data source open, as defwiz32
// holds them (the fixture of the generation's tests), with file
// descriptions of the tests' own.
#pragma once

#include <string>

#include "tests/import/generation_fixture.h"

namespace ks::test::defwiz {

using ks::test::repostore::Put;
using ks::test::repostore::QueueText;

class WizardTest : public ks::test::import::GenerationTest {
  protected:
    // A file description of its own: descriptor, schema usage ("" for
    // none), schema and table.
    void AddFile(const std::string& descriptor, const std::string& usage, const std::string& schema,
                 const std::string& table) {
        TLMDB_FILE_S file{};
        Put(file.FILE_DESCRIPTOR, descriptor);
        Put(file.RECORD, descriptor + "-REC");
        Put(file.SCHEMA_USAGE, usage);
        Put(file.SCHEMA_NAME, schema);
        Put(file.TABLE_NAME, table);
        Put(file.PREFIX_TABLE_NAME, "NO");
        ASSERT_EQ(TLMDBInsertFile(queue_, repository_, &file), DBC_SUCCESS) << QueueText(queue_);
    }
    std::string Attribute(const std::string& name) {
        char value[256]{};
        if (TLMDBGetAttributeValue(queue_, repository_, name.c_str(), value, sizeof value) != 1) {
            return "<absent>";
        }
        return value;
    }
};

}  // namespace ks::test::defwiz
