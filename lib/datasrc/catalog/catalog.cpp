// Catalogs: created, opened, closed, dropped, moved with their directory,
// and the definition of one system table.
#include <string>

#include "lib/datasrc/catalog/dscatalog.h"
#include "lib/datasrc/catalog/rows/catalogdata.h"
#include "lib/datasrc/catalog/rows/sysnames.h"
#include "lib/datasrc/catalog/rows/systablerows.h"
#include "lib/datasrc/catalog/rows/tablefilename.h"
#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/strings/dbcstring.h"

using ks::catalog::CatalogOf;
using ks::catalog::GetCatalogData;
using ks::catalog::IsProtectedOnly;

namespace {

// The system tables kept open, in the order they are opened and closed.
constexpr const char* kKeptTables[] = {"SYSSCHEMATA",
                                       "SYSTABLES",
                                       "SYSCOLUMNS",
                                       "SYSINDEXES",
                                       "SYSPRIVILEGES",
                                       "SYSTABLECONSTRAINTS",
                                       "SYSREFERENTIALCONSTRAINTS",
                                       "SYSCHECKCONSTRAINTS",
                                       "SYSKEYCOLUMNUSAGE"};

// File types whose system tables are opened around each operation instead.
// Micro Focus files are GnuCOBOL's: a handle of its keeps the pages it read,
// so one kept open would not see the rows another handle wrote since. A
// D-ISAM handle stays: the ISAM library looks at the file's change counter
// at every call and reads again what any handle or process wrote.
bool OpensPerOperation(int file_type) {
    // For these types DSOpenCatalogLocalS closes the kept tables again before it returns; with
    // other types they stay open until DSCloseCatalogLocalS.
    return file_type == 1 || file_type == 2 || file_type == 3 || file_type == 4 || file_type == 5;
}

// Tells whether a table is left out because the catalog is not protected. Create, open and drop
// must all use this same test, or one would look for files another never made.
bool Skipped(const CATALOGDATA& catalog, const DSTABLE_S* table) {
    return catalog.is_protected == 0 && IsProtectedOnly(table->name);
}

// Works on a partly opened catalog and may run twice on the same one, because empty slots are
// passed over and closed ones are set to null. With file types 1 to 5 it does run twice: at the
// end of the open and again in DSCloseCatalogLocalS.
void CloseKept(DBCHANDLE queue, CATALOGDATA& catalog) {
    for (const char* name : kKeptTables) {
        DBCHANDLE* kept = ks::catalog::KeptHandle(catalog, name);
        if (*kept != nullptr) {
            DSCloseTableS(queue, *kept);
            *kept = nullptr;
        }
    }
}

}  // namespace

DBCRETURN DSCreateCatalogLocalS(DBCHANDLE hMsgQueue, const KSTCHAR_T* Attributes,
                                DBCLEN cAttributes) {
    return ks::catalog::Guard(hMsgQueue, [&] {
        auto catalog = GetCatalogData(hMsgQueue, Attributes, cAttributes, false);
        if (catalog == nullptr) {
            return DBCGetMsgCodeS(hMsgQueue);
        }
        // The work takes two passes because the system tables also have rows about themselves in
        // SYSTABLES. All files are attempted before the first definition is recorded.
        for (PDSTABLE_S table : catalog->tablelist.tables()) {
            if (!Skipped(*catalog, table)) {
                // The result is not looked at here. A failure shows in the message queue, and the
                // loop still goes on to the remaining tables.
                DSCreateTableFileLocalS(hMsgQueue, catalog.get(), table);
            }
        }
        // One failed file is enough to skip all definitions; a code other than DBC_ERROR does not
        // hold them back.
        if (DBCGetMsgCodeS(hMsgQueue) != DBC_ERROR) {
            for (PDSTABLE_S table : catalog->tablelist.tables()) {
                if (!Skipped(*catalog, table)) {
                    DSCreateTableDefinitionLocalS(hMsgQueue, catalog.get(), table, nullptr, 0);
                }
            }
        }
        return DBCGetMsgCodeS(hMsgQueue);
    });
}

DBCHANDLE DSOpenCatalogLocalS(DBCHANDLE hMsgQueue, const KSTCHAR_T* Attributes,
                              DBCLEN cAttributes) {
    return ks::catalog::Guard(hMsgQueue, [&]() -> DBCHANDLE {
        // The unique_ptr owns the catalog until release() below, so each early return frees it.
        auto catalog = GetCatalogData(hMsgQueue, Attributes, cAttributes, true);
        if (catalog == nullptr) {
            return nullptr;
        }
        const std::string mode = ks::catalog::SetMode(*catalog, "Select");
        for (const char* name : kKeptTables) {
            PDSTABLE_S table = ks::catalog::GetCatalogTable(*catalog, name);
            // A table that is unknown or left out keeps its null slot; the check after the loop
            // decides whether that matters.
            if (table != nullptr && !Skipped(*catalog, table)) {
                *ks::catalog::KeptHandle(*catalog, name) =
                    DSOpenTableS(hMsgQueue, table, mode.c_str(), DBC_NTS);
            }
        }
        // SYSTABLES, SYSCOLUMNS and SYSINDEXES are required in each catalog, SYSPRIVILEGES only in
        // a protected one. The other kept tables may fail to open without failing this check, so
        // code that uses their slots must expect null.
        if (catalog->systables == nullptr || catalog->syscolumns == nullptr ||
            catalog->sysindexes == nullptr ||
            (catalog->is_protected != 0 && catalog->sysprivileges == nullptr)) {
            // If an open has already registered an error, that one tells more and is kept; the
            // general message is added only when there is none.
            if (DBCGetMsgCodeS(hMsgQueue) != DBC_ERROR) {
                // Names the first missing table in this order. The last branch is reached only
                // when the first three are open, which leaves SYSPRIVILEGES of a protected
                // catalog.
                DBCRegisterMsgS(hMsgQueue, "HY000", 1, DBC_ERROR, "Missing system table: ",
                                catalog->systables == nullptr    ? "SYSTABLES"
                                : catalog->syscolumns == nullptr ? "SYSCOLUMNS"
                                : catalog->sysindexes == nullptr ? "SYSINDEXES"
                                                                 : "SYSPRIVILEGES");
            }
            // The tables opened so far are closed while their slots still exist, since the catalog
            // is deleted on return.
            CloseKept(hMsgQueue, *catalog);
            return nullptr;
        }
        // These types are opened above all the same, so that a missing system table is found now
        // and not at the first operation.
        if (OpensPerOperation(catalog->filetype)) {
            CloseKept(hMsgQueue, *catalog);
        }
        // Ownership passes to the caller, who gives it back through DSCloseCatalogLocalS.
        return catalog.release();
    });
}

DBCRETURN DSCloseCatalogLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog) {
    return ks::catalog::Guard(hMsgQueue, [&] {
        // Takes back the ownership that the open released, so the catalog is deleted on return and
        // the handle must not be used again. A handle that yields null leaves only the queue's
        // code to return.
        std::unique_ptr<CATALOGDATA> catalog(CatalogOf(hMsgQueue, hCatalog));
        if (catalog != nullptr) {
            CloseKept(hMsgQueue, *catalog);
        }
        return DBCGetMsgCodeS(hMsgQueue);
    });
}

DBCRETURN DSDropCatalogLocalS(DBCHANDLE hMsgQueue, const KSTCHAR_T* Attributes,
                              DBCLEN cAttributes) {
    return ks::catalog::Guard(hMsgQueue, [&] {
        auto catalog = GetCatalogData(hMsgQueue, Attributes, cAttributes, true);
        if (catalog != nullptr) {
            // Goes by the catalog's own table list, not by the rows of SYSTABLES, and carries on
            // after a table that could not be dropped.
            for (PDSTABLE_S table : catalog->tablelist.tables()) {
                if (!Skipped(*catalog, table)) {
                    DSDropTableFileLocalS(hMsgQueue, catalog.get(), table);
                }
            }
        }
        return DBCGetMsgCodeS(hMsgQueue);
    });
}

DBCRETURN DSUpdateCatalogLocalS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog) {
    return ks::catalog::Guard(hMsgQueue, [&] {
        // A plain pointer, because the catalog stays open and remains the caller's.
        PCATALOGDATA catalog = CatalogOf(hMsgQueue, hCatalog);
        if (catalog == nullptr) {
            return DBCGetMsgCodeS(hMsgQueue);
        }
        namespace t = ks::catalog::tables;
        ks::catalog::SystemRows rows(hMsgQueue, *catalog, "SYSTABLES", "Update", t::kNames);
        if (rows.Open()) {
            // A code of 1 still delivers a row, so the loop goes on; any other code besides
            // success ends it, be it the end of the rows or an error.
            for (DBCRETURN rc = rows.FetchFirst(); rc == DBC_SUCCESS || rc == 1; rc = rows.Next()) {
                // Only the rows of system tables are rewritten; other tables keep the file name
                // they have.
                if (rows.Text(t::TABLE_TYPE) != "SYSTEM TABLE") {
                    continue;
                }
                const DSTABLE_S* table =
                    ks::catalog::GetCatalogTable(*catalog, rows.Text(t::TABLE_NAME));
                // A row whose name the catalog does not know, or whose table has no file name, is
                // left as it stands.
                if (table != nullptr && table->filename != nullptr) {
                    rows.Put(t::FILE_NAME, ks::catalog::StoredFileName(*catalog, table->filename));
                    rows.Update();
                }
            }
        }
        // The loop normally ends by running out of rows, which must not become the result of a
        // successful update.
        ks::catalog::ClearNoData(hMsgQueue);
        return DBCGetMsgCodeS(hMsgQueue);
    });
}

PDSTABLE_S DSGetSysTableDefinitionLocalS(DBCHANDLE hMsgQueue, const KSTCHAR_T* Catalog,
                                         DBCLEN cCatalog, const KSTCHAR_T* TableName,
                                         DBCLEN cTableName) {
    return ks::catalog::Guard(hMsgQueue, [&]() -> PDSTABLE_S {
        auto catalog = GetCatalogData(hMsgQueue, Catalog, cCatalog, true);
        if (catalog == nullptr || TableName == nullptr) {
            return nullptr;
        }
        // Searches the definitions and opens no system table, so it needs no catalog handle. An
        // unknown name gives null without a message from here.
        for (PDSTABLE_S table : catalog->tablelist.tables()) {
            if (DBCStrCmpS(table->name, DBC_NTS, TableName, cTableName) == 0) {
                // The caller gets a copy because the table found belongs to the catalog data,
                // which is deleted on return.
                return DSCopyTableS(hMsgQueue, table);
            }
        }
        return nullptr;
    });
}
