// The built-in layer resolves the file's specification and reports that
// database tables cannot be opened by this build: every OPEN answers 9/13
// with the reason in the error log, every query file 9/161.
#include "runtime/filehandler/tablelayer.h"

#include <string>

#include "lib/dbc/msgqueue.h"
#include "runtime/filehandler/environment.h"
#include "runtime/filehandler/filespec.h"

namespace ks::fh {

namespace {

class UnservedTableLayer final : public TableLayer {
  public:
    FHFILE* OpenFile(DBCHANDLE queue, FHENV& env, std::string_view name) override {
        std::string text(name);
        auto spec = ResolveFileName(name, env.settings);
        const char* reason = "Opening database tables is not available in this build: ";
        if (!spec) {
            reason = "The file name stands for no file specification: ";
        } else if (!ParseFileSpecification(*spec).table) {
            reason = "The file specification names no table (TBL): ";
        }
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, reason, text.c_str());
        return nullptr;
    }
    void CloseFile(DBCHANDLE, FHFILE*) override {}
    bool RunScript(DBCHANDLE, FHENV&, std::string_view, FHFILE*, Script) override { return false; }
    void DropTable(DBCHANDLE, FHFILE*) override {}
    bool CreateTable(DBCHANDLE, FHFILE*) override { return false; }
    bool CheckLayout(DBCHANDLE, FHENV&, FHFILE*, mf::Fcd&, std::string_view, std::uint32_t,
                     KeyMap&) override {
        return false;
    }
    mf::FileStatus QueryFile(DBCHANDLE, FHENV&, FHFILE*, mf::Fcd&) override {
        return mf::FileStatus::Nine(161);
    }
    int Read(DBCHANDLE, FHFILE*, int, int, KSBYTE_T*) override { return DBC_ERROR; }
    int Start(DBCHANDLE, FHFILE*, int, int, int, KSBYTE_T*) override { return DBC_ERROR; }
    int InsertRow(DBCHANDLE, FHFILE*, KSBYTE_T*) override { return DBC_ERROR; }
    int UpdateRow(DBCHANDLE, FHFILE*, FHLOCK*, bool, KSBYTE_T*) override { return DBC_ERROR; }
    int DeleteRow(DBCHANDLE, FHFILE*, FHLOCK*, bool, KSBYTE_T*) override { return DBC_ERROR; }
    FHLOCK* CreateLock(DBCHANDLE, FHFILE*, bool) override { return nullptr; }
    int LockRow(DBCHANDLE, FHLOCK*, KSBYTE_T*, bool) override { return DBC_ERROR; }
    void ReleaseLock(DBCHANDLE, FHLOCK*) override {}
    void FreeLock(DBCHANDLE, FHLOCK*) override {}
    bool LocksRecord(FHFILE*, FHLOCK*, const KSBYTE_T*) override { return false; }
};

UnservedTableLayer built_in;
TableLayer* installed = nullptr;

}  // namespace

TableLayer& ActiveTableLayer() {
    return installed != nullptr ? *installed : built_in;
}

TableLayer* InstallTableLayer(TableLayer* layer) {
    TableLayer* previous = installed;
    installed = layer;
    return previous;
}

}  // namespace ks::fh
