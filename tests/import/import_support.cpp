/*
 * Drives the COBOL parser and the import for the tests and turns repository rows into lines of
 * text that can be compared whole. Import gathers the file records its callback sees. Fields, Keys
 * and Redefinitions let a select fill a vector through Collect, clear the queue and then format
 * each row; the last two add SQL queries per row for the child tables. An attribute has to be set
 * before the import it should influence.
 */
#include "tests/import/import_support.h"

#include <string>
#include <vector>

#include "lib/base/containers/stream.h"

namespace ks::test::import {

using ks::test::repostore::Put;
using ks::test::repostore::QueueText;

std::string FixturePath(const std::string& name) {
    return std::string(KS_IMPORT_FIXTURES) + "/" + name;
}

// The stream is opened on the buffer of text_ and the parser on the stream, so the members must
// stay declared in this order. They are destroyed in reverse, the text last.
ParsedSource::ParsedSource(std::string text, int32_t format)
    : text_(std::move(text)),
      stream_(ks_ststring_s(nullptr, text_.data(), text_.size()), ks_stclose_s),
      parser_(CblCreateParser(stream_.get()), CblDestroyParser) {
    CblSetParserOption(parser_.get(), CBL_OPTION_FORMAT, format);
    CblParse(parser_.get());
}

const CBLNODE* ParsedSource::Item(std::string_view name) const {
    // No node is passed back in, so the parser itself keeps the place in the walk; each search
    // therefore begins with CBL_GET_FIRST.
    for (CBLNODE* node = CblGetNode(parser_.get(), CBL_GET_FIRST, CBL_NODE_DATA_ITEM, nullptr);
         node != nullptr;
         node = CblGetNode(parser_.get(), CBL_GET_NEXT, CBL_NODE_DATA_ITEM, nullptr)) {
        if (node->name == name) {
            return node;
        }
    }
    return nullptr;
}

namespace {

// Row must be the struct the select hands out: both pointers arrive as void, so the compiler
// cannot notice a wrong type.
template <typename Row>
int Collect(void* row, void* rows) {
    static_cast<std::vector<Row>*>(rows)->push_back(*static_cast<const Row*>(row));
    return 1;
}

int SeeFile(TLMDB_FILE_S* file, void* seen) {
    static_cast<std::vector<std::string>*>(seen)->push_back(
        std::string(file->FILE_DESCRIPTOR) + "/" + file->RECORD + " " + file->TABLE_NAME);
    return 0;
}

}  // namespace

void ImportTest::SetAttribute(const std::string& name, const std::string& value) {
    ASSERT_EQ(TLMDBSetAttributeValue(queue_, repository_, name.c_str(), value.c_str(), DBC_NTS),
              DBC_SUCCESS)
        << QueueText(queue_);
}

std::vector<std::string> ImportTest::Import(const std::string& path, DBCRETURN expected) {
    std::vector<std::string> seen;
    // An unexpected return code is reported without ending the test, and the messages of an
    // expected one stay in the queue for the test to read.
    EXPECT_EQ(ImportSourcePath(queue_, repository_, path.c_str(), SeeFile, &seen), expected)
        << QueueText(queue_);
    return seen;
}

std::vector<std::string> ImportTest::Fields(const std::string& descriptor,
                                            const std::string& record) {
    TLMDB_FILE_S file{};
    Put(file.FILE_DESCRIPTOR, descriptor);
    Put(file.RECORD, record);
    std::vector<TLMDB_FIELD_S> rows;
    EXPECT_GE(TLMDBSelectFields(queue_, repository_, &file, Collect<TLMDB_FIELD_S>, &rows), 0)
        << QueueText(queue_);
    // Keeps messages of this select out of what a test reads from the queue later.
    DBCFreeMsgsS(queue_);
    std::vector<std::string> lines;
    for (const TLMDB_FIELD_S& f : rows) {
        // For example "13 QTY QTY_2 10 2 '_2' 0 21 2 7 5 1": level 10, second occurrence, no
        // filler, two bytes at offset 21.
        lines.push_back(std::to_string(f.SEQUENCE) + " " + f.FIELD_NAME + " " + f.COLUMN_NAME +
                        " " + std::to_string(f.LEVEL) + " " + std::to_string(f.INDEX) + " '" +
                        f.INDEX_STRING + "' " + std::to_string(f.FILLER_INDEX) + " " +
                        std::to_string(f.OFFSET) + " " + std::to_string(f.SIZE) + " " +
                        std::to_string(f.NATIVE_TYPE) + " " + std::to_string(f.SQL_TYPE) + " " +
                        std::to_string(f.GENERATE));
    }
    return lines;
}

std::vector<std::string> ImportTest::Keys(const std::string& descriptor) {
    std::vector<TLMDB_KEY_S> keys;
    EXPECT_GE(TLMDBSelectKeys(queue_, repository_, descriptor.c_str(), Collect<TLMDB_KEY_S>,
                              &keys),
              0)
        << QueueText(queue_);
    DBCFreeMsgsS(queue_);
    std::vector<std::string> lines;
    for (const TLMDB_KEY_S& k : keys) {
        std::string line = "KEY " + std::to_string(k.SEQUENCE) + " '" + k.KEY_NAME + "' " +
                           k.INDEX_NAME + (k.UNIQUE != 0 ? " unique:" : " duplicates:");
        // A key field stored without a record gives an empty first column, as in
        // "duplicates:|ORD-CUSTOMER", instead of a null.
        line += Query("SELECT COALESCE(\"RECORD\", ''), \"FIELD_NAME\" FROM \"TLM_KEY_FIELDS\" WHERE "
                      "\"FILE_DESCRIPTOR\" = '" + descriptor + "' AND \"KEY_INDEX\" = " +
                      std::to_string(k.SEQUENCE) + " ORDER BY \"SEQUENCE\"");
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> ImportTest::Redefinitions(const std::string& descriptor,
                                                   const std::string& record) {
    TLMDB_FILE_S file{};
    Put(file.FILE_DESCRIPTOR, descriptor);
    Put(file.RECORD, record);
    std::vector<TLMDB_REDEFINITION_S> rows;
    EXPECT_GE(TLMDBSelectRedefinitions(queue_, repository_, &file,
                                       Collect<TLMDB_REDEFINITION_S>, &rows),
              0)
        << QueueText(queue_);
    DBCFreeMsgsS(queue_);
    std::vector<std::string> lines;
    for (const TLMDB_REDEFINITION_S& r : rows) {
        const std::string where = " WHERE \"FILE_DESCRIPTOR\" = '" + descriptor +
                                  "' AND \"RECORD\" = '" + record +
                                  "' AND \"REDEFINITION_INDEX\" = " +
                                  std::to_string(r.REDEFINITION_INDEX);
        // In "1 16: 1|16; 2|17; 2|18 selected 1", redefinition 1 has sequence 16, alternative 1
        // holds field 16, alternative 2 holds fields 17 and 18, and alternative 1 is chosen.
        lines.push_back(
            std::to_string(r.REDEFINITION_INDEX) + " " + std::to_string(r.SEQUENCE) + ": " +
            Query("SELECT \"ALTERNATIVE\", \"SEQUENCE\" FROM \"TLM_REDEFINITION_FIELDS\"" + where +
                  " ORDER BY \"SEQUENCE\"") +
            " selected " +
            Query("SELECT \"ALTERNATIVE\" FROM \"TLM_SELECTED_ALTERNATIVES\"" + where));
    }
    return lines;
}

}  // namespace ks::test::import
