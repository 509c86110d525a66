// The file-handler layer: initialisation, name expansion and the operations
// by file type.

#include "lib/files/fh.h"

#include <array>
#include <atomic>
#include <mutex>
#include <new>
#include <string>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/strings/attr.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/strings/keptsettings.h"
#include "lib/files/backend.h"
#include "lib/files/backends/isam_backend.h"
#include "lib/files/fh_internal.h"
#include "lib/files/fhmessages.h"
#include "lib/files/locatefile.h"

namespace ks::files {
namespace {

// The back ends with an initialisation, in the order they are initialised.
constexpr std::array<FHFILETYPE, 6> kInitialisationOrder = {FH_MICRO_FOCUS, FH_CISAM, FH_DISAM,
                                                            FH_MBP1K,       FH_MBP4K, FH_VSAM};
constexpr std::size_t kNameBuffer = 1024;
constexpr std::size_t kEnvironmentBuffer = 512;

std::mutex init_mutex;
// Changed only under the mutex; read without it on the way in.
std::atomic<int> init_count{0};

void InitializeBackEnds(DBCHANDLE queue) {
    for (FHFILETYPE type : kInitialisationOrder) {
        const BackEnd* backend = BackEndOf(type);
        if (backend != nullptr && backend->initialize != nullptr) {
            backend->initialize(queue);
        }
    }
    ++init_count;
}

// The back end of `type` for a by-type operation that needs `entry`, or null
// with "Unsupported file type ".
template <typename Entry>
const BackEnd* ServingBackEnd(DBCHANDLE queue, int type, Entry BackEnd::*entry) {
    const BackEnd* backend = BackEndOf(type);
    if (backend == nullptr || backend->*entry == nullptr) {
        RegisterLayerError(queue, kUnsupportedFileType);
        return nullptr;
    }
    return backend;
}

// Whether `attributes` ask for a relative file ("Organization=Relative").
bool ReadsRelative(DBCHANDLE queue, const KSTCHAR_T* attributes, DBCLEN length) {
    bool relative = false;
    DBCHANDLE pairs = DBCOpenAttributeStringS(queue, attributes, length);
    while (PDBCATTR_S pair = pairs != nullptr ? DBCNextAttributeS(queue, pairs) : nullptr) {
        if (DBCStrCmpS(pair->keyword, pair->ckeyword, "Organization", DBC_NTS) == 0) {
            relative = DBCStrCmpS(pair->value, pair->cvalue, "Relative", DBC_NTS) == 0;
        }
    }
    DBCCloseAttributeStringS(queue, pairs);
    return relative;
}

// Read once per distinct text: the temporary files of statements are made
// with the same few texts again and again.
bool AsksRelative(DBCHANDLE queue, const KSTCHAR_T* attributes) {
    static auto* kept = new ks::dbc::KeptSettings<bool>;
    return kept->Of(queue, attributes, DBC_NTS, ReadsRelative);
}

// Whether the name of an existing file of `type` is checked on expansion.
// Temporary files never lie on a disk: a check would always fail and leave
// the name unexpanded, so open and delete would miss the file create made.
bool CheckExisting(int type) {
    return type != FH_TEMP;
}

}  // namespace

void RegisterLayerError(DBCHANDLE hMsgQueue, const KSTCHAR_T* text) {
    DBCRegisterMsgS(hMsgQueue, "HY000", -1, DBC_ERROR, text);
}

void Initialize(DBCHANDLE queue) {
    if (init_count.load() > 0) {
        return;
    }
    std::lock_guard<std::mutex> lock(init_mutex);
    if (init_count == 0) {
        InitializeBackEnds(queue);
    }
}

namespace {

// "Variables" and "Environment" of a mode string.
struct NameSettings {
    std::string variables;
    std::string environment;
};

NameSettings ReadNameSettings(DBCHANDLE queue, const KSTCHAR_T* mode, DBCLEN length) {
    std::array<KSTCHAR_T, kNameBuffer> variables{};
    std::array<KSTCHAR_T, kEnvironmentBuffer> environment{};
    DBCGetAttributeValueS(queue, mode, length, "Variables", DBC_NTS, variables.data(),
                          static_cast<DBCLEN>(variables.size()));
    DBCGetAttributeValueS(queue, mode, length, "Environment", DBC_NTS, environment.data(),
                          static_cast<DBCLEN>(environment.size()));
    return {variables.data(), environment.data()};
}

// A mode shorter than the smaller buffer has no value to cut, so what is
// read from it can be kept: the tables of a session open with a few modes.
NameSettings NameSettingsOf(DBCHANDLE queue, const KSTCHAR_T* mode) {
    if (mode != nullptr && std::char_traits<char>::length(mode) < kEnvironmentBuffer) {
        static auto* kept = new ks::dbc::KeptSettings<NameSettings>;
        return kept->Of(queue, mode, DBC_NTS, ReadNameSettings);
    }
    return ReadNameSettings(queue, mode, DBC_NTS);
}

// Whether the file `name` names is there: a file of that name, or the data
// file an ISAM library keeps its records in (CUST is CUST.dat); without
// the second, a name with a variable would never find an ISAM file again.
bool OnDisk(const std::string& name) {
    return Readable(name) || Readable(IsamFileName(name) + ".dat");
}

}  // namespace

std::string ExpandFileName(DBCHANDLE queue, const KSTCHAR_T* name, const KSTCHAR_T* mode,
                           bool exists) {
    // A name without a variable, not looked for, is the name itself: the
    // temporary files of every statement take this way three times.
    if (!exists && name != nullptr && LocatesAsItIs(name)) {
        return name;
    }
    std::array<KSTCHAR_T, kNameBuffer> buffer{};
    if (name != nullptr) {
        DBCStrCpyS(queue, buffer.data(), static_cast<DBCLEN>(buffer.size()), name, DBC_NTS);
    }
    const NameSettings settings = NameSettingsOf(queue, mode);
    LocateFile(queue, buffer.data(), DBC_NTS, static_cast<DBCLEN>(buffer.size()),
               exists ? OnDisk : nullptr, settings.variables.c_str(), settings.environment.c_str());
    return buffer.data();
}

}  // namespace ks::files

using namespace ks::files;

DBCRETURN FHInitializeS(DBCHANDLE hMsgQueue) {
    std::lock_guard<std::mutex> lock(init_mutex);
    InitializeBackEnds(hMsgQueue);
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN FHTerminateS(DBCHANDLE hMsgQueue) {
    std::lock_guard<std::mutex> lock(init_mutex);
    if (init_count > 0 && --init_count == 0) {
        for (FHFILETYPE type : kInitialisationOrder) {
            const BackEnd* backend = BackEndOf(type);
            if (backend != nullptr && backend->terminate != nullptr) {
                backend->terminate(hMsgQueue);
            }
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

std::int32_t FHGetRecordCountS(DBCHANDLE hMsgQueue, int Type, const KSTCHAR_T* FileName,
                               const KSTCHAR_T* Mode, const KSTCHAR_T* Attributes) {
    Initialize(hMsgQueue);
    std::string name = ExpandFileName(hMsgQueue, FileName, Mode, true);
    const BackEnd* backend = ServingBackEnd(hMsgQueue, Type, &BackEnd::get_record_count);
    return backend == nullptr ? 0 : backend->get_record_count(hMsgQueue, name.c_str(), Attributes);
}

DBCHANDLE FHOpenFileS(DBCHANDLE hMsgQueue, int Type, const KSTCHAR_T* FileName,
                      const KSTCHAR_T* Mode, const KSTCHAR_T* Attributes) {
    Initialize(hMsgQueue);
    auto* file = new (std::nothrow) FILEDATA{};
    if (file == nullptr) {
        return nullptr;
    }
    file->type = Type;
    std::string name = ExpandFileName(hMsgQueue, FileName, Mode, CheckExisting(Type));
    const BackEnd* backend = ServingBackEnd(hMsgQueue, Type, &BackEnd::open_file);
    if (backend != nullptr) {
        file->handle = backend->open_file(hMsgQueue, name.c_str(), Mode, Attributes);
        file->collation = Type == FH_TEMP ? 1 : 0;
    }
    if (file->handle == nullptr) {
        delete file;
        return nullptr;
    }
    return file;
}

DBCRETURN FHCreateFileS(DBCHANDLE hMsgQueue, int Type, const KSTCHAR_T* FileName,
                        const KSTCHAR_T* Mode, const KSTCHAR_T* Attributes) {
    Initialize(hMsgQueue);
    std::string name = ExpandFileName(hMsgQueue, FileName, Mode, false);
    const BackEnd* backend = ServingBackEnd(hMsgQueue, Type, &BackEnd::create_file);
    if (backend == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // Only a back end with relative keys makes a relative file: any other
    // would make a file of another organisation that no open then accepts.
    if (backend->set_relative_key == nullptr && AsksRelative(hMsgQueue, Attributes)) {
        DBCRegisterMsgS(hMsgQueue, "HY000", -1, DBC_ERROR, "Error creating file ", name.c_str(),
                        kNoRelativeFiles);
        return DBCGetMsgCodeS(hMsgQueue);
    }
    backend->create_file(hMsgQueue, name.c_str(), Attributes);
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN FHDeleteFileS(DBCHANDLE hMsgQueue, int Type, const KSTCHAR_T* FileName,
                        const KSTCHAR_T* Mode, const KSTCHAR_T* Attributes) {
    Initialize(hMsgQueue);
    std::string name = ExpandFileName(hMsgQueue, FileName, Mode, CheckExisting(Type));
    if (const BackEnd* backend = ServingBackEnd(hMsgQueue, Type, &BackEnd::delete_file)) {
        backend->delete_file(hMsgQueue, name.c_str(), Attributes);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN FHCloseFileS(DBCHANDLE hMsgQueue, DBCHANDLE hFile) {
    Initialize(hMsgQueue);
    auto* file = static_cast<PFILEDATA>(hFile);
    if (file == nullptr) {
        RegisterLayerError(hMsgQueue, kInvalidFileHandle);
        return DBCGetMsgCodeS(hMsgQueue);
    }
    if (const BackEnd* backend = ServingBackEnd(hMsgQueue, file->type, &BackEnd::close_file)) {
        backend->close_file(hMsgQueue, file->handle);
    }
    delete file;
    return DBCGetMsgCodeS(hMsgQueue);
}
