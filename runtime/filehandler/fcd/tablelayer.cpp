// The built-in layer: tables of ODBC data sources, opened, created and
// checked against the FCD here, read through readengine.h, changed through
// rowwrite.h and locked through recordlocks.h.
#include "runtime/filehandler/fcd/tablelayer.h"

#include <string>

#include "lib/dbc/messages/msgqueue.h"
#include "runtime/filehandler/layout/keydefs.h"
#include "runtime/filehandler/layout/layoutcheck.h"
#include "runtime/filehandler/locks/recordlocks.h"
#include "runtime/filehandler/read/readengine.h"
#include "runtime/filehandler/settings/environment.h"
#include "runtime/filehandler/tables/tableopen.h"
#include "runtime/filehandler/write/rowwrite.h"

namespace ks::fh {

namespace {

// Adapts the table layer interface to the free functions that work on ODBC tables, and keeps the
// pointer that decides which layer the callers get. The methods mainly turn pointers into
// references and forward, with small decisions added for re-creating tables, lock modes and absent
// locks. Callers go through ActiveTableLayer, which yields the installed layer or, when there is
// none, the built-in object.
class OdbcTableLayer final : public TableLayer {
  public:
    FHFILE* OpenFile(DBCHANDLE queue, FHENV& env, std::string_view name) override {
        // A string_view need not end in a null byte, so the length travels with the pointer.
        return OpenTableFile(queue, &env, name.data(), static_cast<int>(name.size()));
    }
    void CloseFile(DBCHANDLE queue, FHFILE* table) override { CloseTableFile(queue, table); }
    bool RunScript(DBCHANDLE queue, FHENV& env, std::string_view name, FHFILE* table,
                   Script script) override {
        // The test concerns only the create script with a table at hand; other scripts, and a
        // create script without a table, run directly.
        if (script == Script::kCreate && table != nullptr && TableRemains(*table)) {
            return false;  // emptied, not dropped: a plain CREATE TABLE would fail
        }
        return RunTableScript(queue, env, name, script);
    }
    void DropTable(DBCHANDLE queue, FHFILE* table) override { DropOrEmptyTable(queue, *table); }
    bool CreateTable(DBCHANDLE queue, FHFILE* table) override {
        return CreateTableFile(queue, table) != 0;
    }
    bool CheckLayout(DBCHANDLE, FHENV&, FHFILE* table, mf::Fcd& fcd, std::string_view name,
                     std::uint32_t simulate_indexes, KeyMap& keys) override {
        // True when the FCD asks for neither automatic nor manual locking. It is set before the
        // layout check and so stays set even when that check refuses the table.
        table->guards_changes = (fcd.lockmode() & (mf::kLockAutomatic | mf::kLockManual)) == 0;
        return CheckTableLayout(*table, fcd, name, simulate_indexes, keys);
    }
    mf::FileStatus QueryFile(DBCHANDLE, FHENV&, FHFILE* table, mf::Fcd& fcd) override {
        return QueryTableFile(*table, fcd);
    }
    TableResult Read(DBCHANDLE queue, FHFILE* table, int key, ReadType type,
                     KSBYTE_T* record) override {
        return ReadTable(queue, *table, key, type, record);
    }
    TableResult Start(DBCHANDLE queue, FHFILE* table, int key, int length, int relation,
                      KSBYTE_T* record) override {
        return StartTable(queue, *table, key, length, relation, record);
    }
    TableResult InsertRow(DBCHANDLE queue, FHFILE* table, KSBYTE_T* record) override {
        // The fh:: prefix is needed here and below: inside the class the plain name finds the
        // member function, which hides the namespace function and takes other arguments.
        return fh::InsertRow(queue, *table, record);
    }
    TableResult UpdateRow(DBCHANDLE queue, FHFILE* table, FHLOCK* lock, bool wait,
                          KSBYTE_T* record) override {
        return fh::UpdateRow(queue, *table, lock, wait, record);
    }
    TableResult DeleteRow(DBCHANDLE queue, FHFILE* table, FHLOCK* lock, bool wait,
                          KSBYTE_T* record) override {
        return fh::DeleteRow(queue, *table, lock, wait, record);
    }
    FHLOCK* CreateLock(DBCHANDLE queue, FHFILE* table, bool locking) override {
        return fh::CreateLock(queue, *table, locking);
    }
    TableResult LockRow(DBCHANDLE queue, FHLOCK* lock, KSBYTE_T* record, bool wait) override {
        // Without a lock object there is nothing to lock, which counts as success, so a caller
        // need not treat that case apart.
        return lock == nullptr ? kResultOk : fh::LockRow(queue, *lock, record, wait);
    }
    void ReleaseLock(DBCHANDLE, FHLOCK* lock) override { fh::ReleaseLock(lock); }
    void FreeLock(DBCHANDLE, FHLOCK* lock) override { fh::FreeLock(lock); }
    bool LocksRecord(FHFILE* table, FHLOCK* lock, const KSBYTE_T* record) override {
        // A null lock holds no record, so the answer is false, where LockRow reports success for
        // the same null.
        return lock != nullptr && fh::LocksRecord(*table, *lock, record);
    }
};

OdbcTableLayer built_in;
// Borrowed, not owned: nothing here deletes it, so an installed layer must outlive its time as the
// active one.
TableLayer* installed = nullptr;

}  // namespace

TableLayer& ActiveTableLayer() {
    return installed != nullptr ? *installed : built_in;
}

// Passing the returned pointer back restores the earlier state, also when it is null. Tables and
// locks belong to the layer that made them, so switch layers only while none are open.
TableLayer* InstallTableLayer(TableLayer* layer) {
    TableLayer* previous = installed;
    installed = layer;
    return previous;
}

}  // namespace ks::fh
