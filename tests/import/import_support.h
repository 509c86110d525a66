// Helpers of the import's tests: the import run on a repository of each
// kind of store, and its rows read back through the repository's exports
// as text, one line per row.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "generator/schema/copybook/cbl_parser.h"
#include "generator/schema/import/import.h"
#include "tests/repostore/repository_fixture.h"

namespace ks::test::import {

std::string FixturePath(const std::string& name);

// A COBOL source parsed by the import's parser, kept with what it was read
// from.
class ParsedSource {
  public:
    ParsedSource(std::string text, int32_t format);
    // The first data item of that name; null when there is none.
    const CBLNODE* Item(std::string_view name) const;

  private:
    std::string text_;
    std::unique_ptr<void, int (*)(KSHANDLE)> stream_;
    std::unique_ptr<CBLPARSER, void (*)(CBLPARSER*)> parser_;
};

class ImportTest : public ks::test::repostore::RepositoryTest {
  protected:
    ImportTest() : RepositoryTest(ks::test::repostore::Catalog::kSharedCatalog) {}

    void SetAttribute(const std::string& name, const std::string& value);
    // Imports `path`; the file records the callback saw, as
    // "DESCRIPTOR/RECORD TABLE".
    std::vector<std::string> Import(const std::string& path, DBCRETURN expected = DBC_SUCCESS);

    // "SEQ FIELD COLUMN LEVEL INDEX INDEXTEXT FILLER OFFSET SIZE NATIVE SQL GEN".
    std::vector<std::string> Fields(const std::string& descriptor, const std::string& record);
    // "KEY n NAME INDEXNAME unique|duplicates: RECORD.FIELD ...".
    std::vector<std::string> Keys(const std::string& descriptor);
    // "index sequence: alternative@sequence ... selected a".
    std::vector<std::string> Redefinitions(const std::string& descriptor,
                                           const std::string& record);
};

}  // namespace ks::test::import
