// Back ends whose library or module is missing from this build: every call
// that needs a file fails as the back end itself fails when its library
// cannot be bound (the ISAM status 101/0, the Micro Focus status 9/013).

#include "lib/dbc/msgqueue.h"
#include "lib/files/backend.h"

namespace ks::files {
namespace {

constexpr const KSTCHAR_T* kIsamStatus = ", File Status: 101, 0";
constexpr const KSTCHAR_T* kMicroFocusStatus = ", File Status: 9/013";

template <const KSTCHAR_T* const& Status>
struct Unavailable {
    static DBCRETURN Fail(DBCHANDLE queue, const KSTCHAR_T* text, const KSTCHAR_T* name) {
        DBCRegisterMsgS(queue, "HY000", -1, DBC_ERROR, text, name, Status);
        return DBCGetMsgCodeS(queue);
    }
    static DBCRETURN Nothing(DBCHANDLE queue) { return DBCGetMsgCodeS(queue); }
    static std::int32_t Count(DBCHANDLE, const KSTCHAR_T*, const KSTCHAR_T*) { return 0; }
    static DBCHANDLE Open(DBCHANDLE queue, const KSTCHAR_T* name, const KSTCHAR_T*,
                          const KSTCHAR_T*) {
        Fail(queue, "Error opening file ", name);
        return nullptr;
    }
    static DBCRETURN Create(DBCHANDLE queue, const KSTCHAR_T* name, const KSTCHAR_T*) {
        return Fail(queue, "Error creating file ", name);
    }
    static DBCRETURN Delete(DBCHANDLE queue, const KSTCHAR_T* name, const KSTCHAR_T*) {
        return Fail(queue, "Error deleting file ", name);
    }
    static DBCRETURN Info(DBCHANDLE queue, const KSTCHAR_T*, KSTCHAR_T*, int*) {
        DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
        return DBCGetMsgCodeS(queue);
    }
    static constexpr BackEnd kTable = {Nothing, Nothing, Count,   Open,    nullptr, Create,
                                       Delete,  nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, Info,    nullptr, nullptr};
};

}  // namespace

const BackEnd* UnavailableBackEnd(FHFILETYPE Type) {
    return Type == FH_MICRO_FOCUS ? &Unavailable<kMicroFocusStatus>::kTable
                                  : &Unavailable<kIsamStatus>::kTable;
}

}  // namespace ks::files
