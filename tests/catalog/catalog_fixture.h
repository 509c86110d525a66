// Catalogs in a private directory for each test, on the local file types,
// with the definitions of CREATE TABLE statements and dumps of definitions.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "lib/datasrc/catalog/dscatalog.h"
#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/tables/dsconstraint.h"
#include "lib/datasrc/tables/dstreetable.h"
#include "tests/datasrc/datasrc_fixture.h"
#include "tests/datasrc/table_files.h"
#include "tests/parser/parser_fixture.h"
#include "tests/support/scratch_files.h"

namespace ks::test {

// The ISAM stand-in and the Micro Focus bridge, once per program.
inline const ::testing::Environment* const kCatalogLibraries =
    ::testing::AddGlobalTestEnvironment(new DataSourceLibraries);

// Supplies the FileType value that Catalog::Attributes writes into the attribute string. A number
// other than 1 or 8 falls through to "Temp", so 11, which the tests use for temporary tables,
// needs no entry, but a new file type does.
inline const char* FileTypeName(const FileKind& kind) {
    return kind.type == 1 ? "Micro Focus" : kind.type == 8 ? "D-ISAM" : "Temp";
}

// Shown as the reason when a fixture skips because CatalogsAvailable gave false. It names both
// causes, since the caller gets one bool and cannot tell them apart.
inline constexpr const char* kNoMicroFocusCatalogs =
    "no Micro Focus files here, or their handler reads by the first part of a split key only";

// Whether the kind's files keep and find records by keys of two parts: the
// system tables' keys have several columns, apart from each other in the
// record. GnuCOBOL's callable file handler (3.1) writes such keys whole,
// but reads and positions by their first part only: a keyed read of AAAA02
// gives AAAA01.
inline bool CatalogsAvailable(const FileKind& kind) {
    // This has to come first: the probe below creates a file of the kind, which makes sense only
    // where the kind can be used at all.
    if (!KindAvailable(kind)) {
        return false;
    }
    // Just type 1 is probed. The other kinds count as able to use split keys as soon as they are
    // available.
    if (kind.type != 1) {
        return true;
    }
    // The static makes the probe run once per program, at the first call with type 1; later calls
    // reuse the answer. It has its own queue, so the messages of a failed probe do not turn up in
    // the queue of the test that asked.
    static const bool split_keys = [] {
        ScopedQueue queue;
        // The parts lie apart: parts that follow each other are given to the
        // handler as one.
        TableFile file(queue, {"MicroFocus", 1}, {{"A", 0, 4}, {"C", 4, 2}, {"B", 6, 2}},
                       "Organization=Indexed;RecordingMode=Fixed;MaxRecLen=8;"
                       "Keys={{Unique=Yes;Components={{Offset=0;Length=4},{Offset=6;Length=2}}}}");
        // Fills the file's current row, for the inserts and later as the search key. The values
        // follow the column list A, C, B, so values[2] is B at offset 6, the second part of the
        // key, while C lies between the parts at offset 4.
        const auto put = [&](const char* second) {
            DBCVALUE values[3] = {};
            values[0].type = values[1].type = values[2].type = DBC_VALUE_CHAR;
            values[0].data.string = {4, const_cast<char*>("AAAA")};
            values[1].data.string = {2, const_cast<char*>("CC")};
            values[2].data.string = {2, const_cast<char*>(second)};
            DSPutDataS(queue, file.handle(), 1, values, 3);
        };
        // A file that cannot be created or opened for inserting counts as a missing ability, so
        // the tests skip instead of failing.
        if (!file.created() || file.Open("Mode=Insert") == nullptr) {
            return false;
        }
        // Both records begin with AAAA and differ in the second part alone. A handler that looks
        // at the first part only cannot tell them apart.
        for (const char* second : {"01", "02"}) {
            DSSetRowS(queue, file.handle(), 4, 0);
            put(second);
            DSInsertS(queue, file.handle());
        }
        // The return codes of the puts and inserts are not looked at one by one. The queue's
        // message code, read once after the loop, stands for both records.
        if (DBCGetMsgCodeS(queue) != DBC_SUCCESS || file.Open("Mode=Select") == nullptr) {
            return false;
        }
        // Searches for the later record, AAAA02. Had it looked for AAAA01, a search by the first
        // part would find the right record by chance. The length 6 covers both parts, 4 + 2.
        put("02");
        DSFetchS(queue, file.handle(), DS_FETCH_POSITION, 1, 6, DS_POS_EQUAL, nullptr);
        DBCVALUE found{};
        DSGetDataS(queue, file.handle(), 3, &found);
        // The fetched column must really hold "02". A handler that positions by the first part
        // reports success as well, but returns "01", so the message code alone would not be
        // enough.
        return DBCGetMsgCodeS(queue) == DBC_SUCCESS && found.type == DBC_VALUE_CHAR &&
               std::string_view(found.data.string.data,
                                static_cast<std::size_t>(found.data.string.length)) == "02";
    }();
    return split_keys;
}

// The definition of one CREATE TABLE statement, freed at the end of the scope.
class SqlTable {
  public:
    // The filetype is the one used when the statement names none; a FILETYPE clause in the SQL
    // wins, as with FILETYPE 'MF', which gives type 1 though 8 was passed. If nothing was parsed,
    // table_ stays null, so tests check get() before they use the definition.
    SqlTable(DBCHANDLE queue, const std::string& sql, int filetype) : queue_(queue) {
        Request request(sql);
        // The at(0) is evaluated only when the expectation fails, that is, when there is a message
        // to show. With an empty list gtest does not reach it.
        EXPECT_TRUE(request.parsed().messages.empty()) << request.parsed().messages.at(0);
        if (!request.trees().empty()) {
            table_ = DSGetTableFromParseTreeS(queue, nullptr, filetype, 0, request.trees().at(0));
        }
    }
    // The definition is freed through the queue given to the constructor, so that queue has to
    // live longer than this object.
    ~SqlTable() {
        if (table_ != nullptr) {
            DSFreeTableS(queue_, table_);
        }
    }
    // Two copies would free the same definition twice.
    SqlTable(const SqlTable&) = delete;
    SqlTable& operator=(const SqlTable&) = delete;
    PDSTABLE_S get() const { return table_; }
    // There is no null check here, so a statement that gave no definition must be caught through
    // get() first.
    DSTABLE_S* operator->() const { return table_; }

  private:
    DBCHANDLE queue_;
    PDSTABLE_S table_ = nullptr;
};

// A definition as text: names, file type and attributes, one line per
// column and per key component with its columns, and the constraints.
inline std::string Dump(const DSTABLE_S* t) {
    // The first line ends with the attributes, and each column, key and constraint starts with a
    // line break. Shape in definitions_test.cpp and KeyLines in cobolfile_posix_test.cpp cut the
    // text by this form, so a change of the layout has to be made there too.
    std::string dump = std::string(t->name) + " type=" + std::to_string(t->filetype) +
                       " rows=" + std::to_string(t->rows) +
                       " attrs=" + (t->attributes != nullptr ? t->attributes : "-");
    // Columns, keys and components are numbered from 1, so the loops run up to and including the
    // count.
    for (int i = 1; i <= t->columns; ++i) {
        const DSCOLUMN_S* c = DSColumnAt(t, i);
        dump += "\n" + std::string(c->name) + " " + std::to_string(c->offset) + "+" +
                std::to_string(c->length) + " sql=" + std::to_string(c->sqltype) + "(" +
                std::to_string(c->precision) + "," + std::to_string(c->scale) +
                ") native=" + std::to_string(c->nativetype) + "/" + std::to_string(c->subtype) +
                " null=" + std::to_string(c->nullable) + " ind=" + std::to_string(c->indicator);
    }
    for (int k = 1; k <= t->keys; ++k) {
        const DSKEY_S* key = DSKeyAt(t, k);
        // D marks a key that allows duplicates and U a unique one: "key IDX1 D 6+8:CUSTOMER" is a
        // key with duplicates over 8 bytes from offset 6.
        dump += "\nkey " + std::string(key->name != nullptr ? key->name : "") +
                (key->nonunique != 0 ? " D" : " U");
        for (int c = 1; c <= key->components; ++c) {
            // The names after the colon are those of the columns the component covers. One
            // component can cover several, as in "0+9:INVOICE,NO", or none, and then the text ends
            // at the colon, as in "4+4:".
            const DSCOMPONENT* component = DSComponentAt(key, c);
            dump += " " + std::to_string(component->offset) + "+" +
                    std::to_string(component->length) + ":" + ColumnNames(component);
        }
    }
    // Joins the names with commas; a null list gives an empty text. The walk moves the position
    // kept in the list itself, so one list must not be walked again inside its own loop. The loops
    // below call this on the column lists of their elements, which are other lists.
    auto names = [](KSLIST list) {
        std::string text;
        for (void* e = list != nullptr ? ks_lssetpos(list, KS_LS_FIRST, nullptr) : nullptr;
             e != nullptr; e = ks_lssetpos(list, KS_LS_NEXT, nullptr)) {
            text += (text.empty() ? "" : ",") + std::string(static_cast<const char*>(e));
        }
        return text;
    };
    // Shows a null text as "-", so that a missing name can be seen in the dump and is not passed
    // to std::string, which must not be built from a null pointer.
    auto text = [](const char* s) { return std::string(s != nullptr ? s : "-"); };
    // This outer loop works as an if with a declaration: it is skipped for a null list and runs
    // once otherwise, because the step sets the list to null. The two loops after it follow the
    // same pattern.
    for (KSLIST list = t->unique_constraint_list; list != nullptr; list = nullptr) {
        for (void* e = ks_lssetpos(list, KS_LS_FIRST, nullptr); e != nullptr;
             e = ks_lssetpos(list, KS_LS_NEXT, nullptr)) {
            auto* c = static_cast<DS_UNIQUE_CONSTRAINT_S*>(e);
            dump += "\n" + std::string(c->primary_key != 0 ? "primary " : "unique ") +
                    text(c->constraint_schema) + "." + text(c->constraint_name) + " (" +
                    names(c->column_list) + ")";
        }
    }
    for (KSLIST list = t->referential_constraint_list; list != nullptr; list = nullptr) {
        for (void* e = ks_lssetpos(list, KS_LS_FIRST, nullptr); e != nullptr;
             e = ks_lssetpos(list, KS_LS_NEXT, nullptr)) {
            auto* c = static_cast<DS_REFERENTIAL_CONSTRAINT_S*>(e);
            dump += "\nforeign " + text(c->constraint_schema) + "." + text(c->constraint_name) +
                    " (" + names(c->referencing_column_list) + ") -> " +
                    text(c->unique_constraint_schema) + "." + text(c->unique_constraint_name) +
                    " " + text(c->match_option) + "/" + text(c->update_rule) + "/" +
                    text(c->delete_rule);
        }
    }
    for (KSLIST list = t->check_constraint_list; list != nullptr; list = nullptr) {
        for (void* e = ks_lssetpos(list, KS_LS_FIRST, nullptr); e != nullptr;
             e = ks_lssetpos(list, KS_LS_NEXT, nullptr)) {
            auto* c = static_cast<DS_CHECK_CONSTRAINT_S*>(e);
            dump += "\ncheck " + text(c->constraint_schema) + "." + text(c->constraint_name) + " " +
                    text(c->check_clause);
        }
    }
    return dump;
}

// A case of the catalogs' tests: a file type and a layout, named by both.
struct CatalogCase {
    FileKind kind;
    // Goes unchanged into the Layout attribute and into the test's name, so it has to consist of
    // letters, digits and underscores.
    const char* layout;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CatalogCase. Without it a failing case would be printed as raw bytes.
inline void PrintTo(const CatalogCase& c, std::ostream* os) {
    *os << c.kind.label << " " << c.layout;
}

// Passed to INSTANTIATE_TEST_SUITE_P to name the cases, for example DISAM_Version3. It takes the
// kind's label and not FileTypeName, whose "Micro Focus" and "D-ISAM" hold characters that gtest
// does not accept in a test name.
struct CatalogCaseName {
    template <typename Info>
    std::string operator()(const Info& info) const {
        return std::string(info.param.kind.label) + "_" + info.param.layout;
    }
};

// A catalog of one file type and layout in a private directory; created by
// Create, opened by Open, closed and dropped at the end.
class Catalog {
  public:
    Catalog(DBCHANDLE queue, const FileKind& kind, std::string layout)
        : queue_(queue), kind_(kind), layout_(std::move(layout)) {}
    // The order matters: the handle is closed before the files are dropped, and the drop runs
    // while dir_ still exists, since members are destroyed after this body. The queue is emptied
    // last, so messages from dropping a catalog that was not created or is already gone do not
    // stay behind.
    ~Catalog() {
        Close();
        DSDropCatalogLocalS(queue_, Attributes().c_str(), DBC_NTS);
        DBCFreeMsgsS(queue_);
    }
    Catalog(const Catalog&) = delete;
    Catalog& operator=(const Catalog&) = delete;

    // Gives for instance "Driver=x;Qualifier=<directory>;FileType=D-ISAM;Layout=Version3". The
    // text in more is appended as it is, so it has to bring its own leading semicolon, as in
    // ";Nullable=Nulls".
    std::string Attributes(const std::string& more = "") const {
        return "Driver=x;Qualifier=" + qualifier_ + ";FileType=" + FileTypeName(kind_) +
               ";Layout=" + layout_ + more;
    }
    DBCRETURN Create(const std::string& more = "") {
        return DSCreateCatalogLocalS(queue_, Attributes(more).c_str(), DBC_NTS);
    }
    // Closes an earlier handle first, so a handle fetched before this call is no longer valid. If
    // the opening fails, handle_ is null and Close has nothing to do.
    DBCHANDLE Open(const std::string& more = "") {
        Close();
        handle_ = DSOpenCatalogLocalS(queue_, Attributes(more).c_str(), DBC_NTS);
        return handle_;
    }
    void Close() {
        if (handle_ != nullptr) {
            DSCloseCatalogLocalS(queue_, handle_);
            // Clearing the handle lets Open, the destructor and a test call Close in any order
            // without closing the same handle twice.
            handle_ = nullptr;
        }
    }
    DBCHANDLE handle() const { return handle_; }
    const std::string& qualifier() const { return qualifier_; }
    // Changes just the directory named in the attributes. It moves no files, leaves an open handle
    // as it is, and File goes on giving paths in the directory made for this object.
    void MoveTo(const std::string& qualifier) { qualifier_ = qualifier; }
    std::string File(const std::string& name) const { return dir_.File(name); }
    const FileKind& kind() const { return kind_; }

  private:
    DBCHANDLE queue_;
    FileKind kind_;
    std::string layout_;
    // Has to be declared before qualifier_, which is initialized from its path; members are
    // initialized in the order of their declaration.
    os::ScopedTempDirectory dir_{"kscatalog"};
    std::string qualifier_ = dir_.path();
    DBCHANDLE handle_ = nullptr;
};

// Rows of a system table of an open catalog as "A|B|C" of the named columns.
inline std::vector<std::string> SystemRows(DBCHANDLE queue, DBCHANDLE catalog,
                                           const char* table_name,
                                           const std::vector<std::string>& columns) {
    std::vector<std::string> rows;
    // The definition is needed for more than opening the table: the loop looks up the columns by
    // name in it. If it cannot be loaded, the result is empty, just as for a table without rows.
    PDSTABLE_S table =
        DSLoadTableDefinitionLocalS(queue, catalog, nullptr, 0, table_name, DBC_NTS, nullptr, 0);
    if (table == nullptr) {
        return rows;
    }
    DBCHANDLE handle = DSOpenTableS(queue, table, "Mode=Select", DBC_NTS);
    // The first fetch asks for the first row with 0, the later ones for the next with 1. The codes
    // 0 and 1 both count as a row. A table that did not open starts with 100, so the body is not
    // entered.
    for (DBCRETURN rc = handle != nullptr ? DSFetchS(queue, handle, 0, 0, 0, 0, nullptr) : 100;
         rc == 0 || rc == 1; rc = DSFetchS(queue, handle, 1, 0, 0, 0, nullptr)) {
        std::string row;
        for (const std::string& name : columns) {
            PDSCOLUMN_S column = DSGetColumnByNameS(queue, table, name.c_str(), DBC_NTS);
            // Starts out cleared for each column, so a name the table does not have shows no value
            // left over from the column before it.
            DBCVALUE value{};
            if (column != nullptr) {
                DSGetDataS(queue, handle, column->sequence, &value);
            }
            // Binary values are cut down to their first byte, written in decimal after an x: a
            // FLAGS byte of 64 is shown as "x64", and a value of length zero as "x-1".
            std::string shown =
                value.type == DBC_VALUE_CHAR
                    ? std::string(value.data.string.data,
                                  static_cast<std::size_t>(value.data.string.length))
                : value.type == DBC_VALUE_INTEGER ? std::to_string(value.data.i)
                : value.type == DBC_VALUE_BINARY
                    ? "x" + std::to_string(value.data.binary.length > 0 ? value.data.binary.data[0]
                                                                        : -1)
                    : "NULL";
            // Drops the blanks that fill up CHAR columns. For a text of blanks alone
            // find_last_not_of gives npos, which plus 1 is 0, so the whole text goes.
            shown.erase(shown.find_last_not_of(' ') + 1);
            row += (row.empty() ? "" : "|") + shown;
        }
        rows.push_back(row);
    }
    // Running off the end of the table leaves 100 as the queue's code. It is taken back here
    // because the tests check the queue afterwards; other codes are left for them to see.
    DBCResetMsgCodeS(queue, 100);
    if (handle != nullptr) {
        // The handle was opened on the definition, so it is closed before the definition is freed.
        DSCloseTableS(queue, handle);
    }
    DSFreeTableS(queue, table);
    return rows;
}

}  // namespace ks::test
