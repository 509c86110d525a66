// The built-in layer: tables of ODBC data sources, opened, created and
// checked against the FCD here; reads, changes and locks are not served yet
// (they fail as SQL failures).
#include "runtime/filehandler/tablelayer.h"

#include <string>

#include "lib/dbc/msgqueue.h"
#include "runtime/filehandler/environment.h"
#include "runtime/filehandler/keydefs.h"
#include "runtime/filehandler/layoutcheck.h"
#include "runtime/filehandler/tableopen.h"

namespace ks::fh {

namespace {

// Hands opening, closing, scripts, creation and layout checks straight to the functions of the
// table modules. It has no members, so the one instance below can serve any number of environments
// and connections.
class OdbcTableLayer final : public TableLayer {
  public:
    FHFILE* OpenFile(DBCHANDLE queue, FHENV& env, std::string_view name) override {
        // The name goes over as pointer and length, since a string_view need not end in a null
        // character.
        return FHOpenFileS(queue, &env, name.data(), static_cast<int>(name.size()), nullptr);
    }
    void CloseFile(DBCHANDLE queue, FHFILE* table) override { FHCloseFileS(queue, table); }
    bool RunScript(DBCHANDLE queue, FHENV& env, std::string_view name, FHFILE*,
                   Script script) override {
        return RunTableScript(queue, env, name, script);
    }
    void DropTable(DBCHANDLE queue, FHFILE* table) override { DropOrEmptyTable(queue, *table); }
    bool CreateTable(DBCHANDLE queue, FHFILE* table) override {
        // The function returns a number; anything but 0 counts as created.
        return FHCreateFileS(queue, table) != 0;
    }
    bool CheckLayout(DBCHANDLE, FHENV&, FHFILE* table, mf::Fcd& fcd, std::string_view name,
                     std::uint32_t simulate_indexes, KeyMap& keys) override {
        return CheckTableLayout(*table, fcd, name, simulate_indexes, keys);
    }
    mf::FileStatus QueryFile(DBCHANDLE, FHENV&, FHFILE* table, mf::Fcd& fcd) override {
        return QueryTableFile(*table, fcd);
    }
    // The row calls only return the code: the record buffer stays as it was and no reason is put
    // into the queue.
    int Read(DBCHANDLE, FHFILE*, int, int, KSBYTE_T*) override { return DBC_ERROR; }
    int Start(DBCHANDLE, FHFILE*, int, int, int, KSBYTE_T*) override { return DBC_ERROR; }
    int InsertRow(DBCHANDLE, FHFILE*, KSBYTE_T*) override { return DBC_ERROR; }
    int UpdateRow(DBCHANDLE, FHFILE*, FHLOCK*, bool, KSBYTE_T*) override { return DBC_ERROR; }
    int DeleteRow(DBCHANDLE, FHFILE*, FHLOCK*, bool, KSBYTE_T*) override { return DBC_ERROR; }
    // No lock is ever handed out, so the release calls below have nothing to free and no record
    // counts as locked.
    FHLOCK* CreateLock(DBCHANDLE, FHFILE*, bool) override { return nullptr; }
    int LockRow(DBCHANDLE, FHLOCK*, KSBYTE_T*, bool) override { return DBC_ERROR; }
    void ReleaseLock(DBCHANDLE, FHLOCK*) override {}
    void FreeLock(DBCHANDLE, FHLOCK*) override {}
    bool LocksRecord(FHFILE*, FHLOCK*, const KSBYTE_T*) override { return false; }
};

OdbcTableLayer built_in;
// Null means that the built-in layer is in force. The layer is not owned here and must outlive its
// installation.
TableLayer* installed = nullptr;

}  // namespace

// The choice is made anew at each call, so a reference kept across InstallTableLayer still names
// the former layer.
TableLayer& ActiveTableLayer() {
    return installed != nullptr ? *installed : built_in;
}

// Returns the installed pointer, not the active layer: null when the built-in one was in force.
// Passing the result back in therefore restores the former state in both cases.
TableLayer* InstallTableLayer(TableLayer* layer) {
    TableLayer* previous = installed;
    installed = layer;
    return previous;
}

}  // namespace ks::fh
