// What the dispatch asks of the SQL side: tables (open, close, create, drop,
// scripts, layout check), reads and positioning, changes and record locks.
// Results are those of tablecodes.h.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "lib/dbc/messages/types.h"
#include "lib/mf/fcd.h"
#include "runtime/filehandler/tables/tablecodes.h"

namespace ks::fh {

struct FHENV;
// A table opened for a file, and one record lock; both belong to the layer.
struct FHFILE;
struct FHLOCK;

class TableLayer {
  public:
    virtual ~TableLayer() = default;

    // The table a COBOL file name stands for, or null.
    virtual FHFILE* OpenFile(DBCHANDLE queue, FHENV& env, std::string_view name) = 0;
    virtual void CloseFile(DBCHANDLE queue, FHFILE* table) = 0;
    // True when the script existed and ran. A ".CRE" script given the table
    // it re-creates runs only where that table is gone (dropped by the
    // ".DEL" script or by TLM_RECREATE_TABLES): an emptied table keeps its
    // rows' definition, and the script need not say IF NOT EXISTS.
    virtual bool RunScript(DBCHANDLE queue, FHENV& env, std::string_view name, FHFILE* table,
                           Script script) = 0;
    virtual void DropTable(DBCHANDLE queue, FHFILE* table) = 0;
    virtual bool CreateTable(DBCHANDLE queue, FHFILE* table) = 0;
    // Compares the FCD's record and key layout with the table and fills the
    // key map; false (with its own log line) when they differ.
    virtual bool CheckLayout(DBCHANDLE queue, FHENV& env, FHFILE* table, mf::Fcd& fcd,
                             std::string_view name, std::uint32_t simulate_indexes,
                             KeyMap& keys) = 0;
    // Writes the key-definition block and record lengths of the table.
    virtual mf::FileStatus QueryFile(DBCHANDLE queue, FHENV& env, FHFILE* table, mf::Fcd& fcd) = 0;

    virtual TableResult Read(DBCHANDLE queue, FHFILE* table, int key, ReadType type,
                             KSBYTE_T* record) = 0;
    virtual TableResult Start(DBCHANDLE queue, FHFILE* table, int key, int length, int relation,
                              KSBYTE_T* record) = 0;
    virtual TableResult InsertRow(DBCHANDLE queue, FHFILE* table, KSBYTE_T* record) = 0;
    virtual TableResult UpdateRow(DBCHANDLE queue, FHFILE* table, FHLOCK* lock, bool wait,
                                  KSBYTE_T* record) = 0;
    virtual TableResult DeleteRow(DBCHANDLE queue, FHFILE* table, FHLOCK* lock, bool wait,
                                  KSBYTE_T* record) = 0;

    // A lock record; `locking` false makes the statement that only tests.
    virtual FHLOCK* CreateLock(DBCHANDLE queue, FHFILE* table, bool locking) = 0;
    virtual TableResult LockRow(DBCHANDLE queue, FHLOCK* lock, KSBYTE_T* record, bool wait) = 0;
    // Ends the lock's transaction.
    virtual void ReleaseLock(DBCHANDLE queue, FHLOCK* lock) = 0;
    virtual void FreeLock(DBCHANDLE queue, FHLOCK* lock) = 0;
    // True when the lock's saved row equals the record on every row-key column.
    virtual bool LocksRecord(FHFILE* table, FHLOCK* lock, const KSBYTE_T* record) = 0;
};

// The layer the dispatch uses.
TableLayer& ActiveTableLayer();
// Makes `layer` the active one (null: the built-in one) and returns the one
// installed before it (null for the built-in one).
TableLayer* InstallTableLayer(TableLayer* layer);

}  // namespace ks::fh
