// The local ISAM library of an instance: loading it, binding its entries and status by name.
#include "lib/isam/isam_binding.h"

#include <algorithm>
#include <mutex>

#include "lib/base/platform/cisam.h"

namespace ks::isam {

namespace {

// Loads an ISAM library at the first Init, finds its functions and status variables by name, and
// lets go of them at the last Term. A kCisam binding is counted but loads nothing, so its calls
// end with the unsupported status. After a call to a bound entry, GetInternalStatusCodes copies
// the library's variables into internal_, where callers read them. This name table is indexed by
// IsamEntry, so both must keep the same order.
constexpr const char* kEntryNames[kIsamEntryCount] = {
    "isaddindex", "isbuild",     "isclose",   "isdelcurr", "isdelete", "isdelrec",  "iserase",
    "isflush",    "isindexinfo", "islock",    "isopen",    "isread",   "isrelease", "isrewcurr",
    "isrewrec",   "isrewrite",   "isstart",   "isunlock",  "iswrite",  "isbegin",   "iscommit",
    "isrollback", "isrecover",   "iscleanup", "isrename",  "isreadrun"};

// The entries that the mbp libraries do not offer: five calls on a file and
// every call on no file. The read of a run is bound wherever it is found.
bool MbpLacks(IsamEntry entry) {
    // The comparison covers kBegin (19) to kRename (24) and spares kReadRun (25); an entry added
    // after kBegin would count as lacking too.
    return entry == IsamEntry::kDelRec || entry == IsamEntry::kFlush || entry == IsamEntry::kLock ||
           entry == IsamEntry::kRewRec || entry == IsamEntry::kUnlock ||
           (static_cast<int>(entry) >= static_cast<int>(IsamEntry::kBegin) &&
            entry != IsamEntry::kReadRun);
}

// Nothing checks the type: T must match the library's own declaration of the variable.
template <typename T>
T* Variable(os::DynamicLibrary& library, const char* name) {
    return static_cast<T*>(library.Symbol(name));
}

}  // namespace

IsamBinding::IsamBinding(IsamFlavour flavour, const char* library)
    : flavour_(flavour), library_name_(library) {}

int IsamBinding::Init() noexcept {
    std::lock_guard<os::CriticalSection> hold(count_lock_);
    // Counted before the flavour is tested, so that Term balances for kCisam as well. Where
    // loading fails the count goes back down, and the next Init tries again.
    if (++count_ > 1 || flavour_ == IsamFlavour::kCisam) {
        return 1;
    }
    try {
        if (!library_.Load(os::LibraryFileName(library_name_))) {
            problem_ =
                library_.error() + " (" + os::LibraryVariable(library_name_) + " names the file)";
            --count_;
            return 0;
        }
        problem_.clear();
        Bind();
    } catch (...) {
        // Binding may have stopped halfway; this clears what was found and unloads, so no pointer
        // outlives the failed Init.
        Unbind();
        --count_;
        return 0;
    }
    return 1;
}

std::string IsamBinding::Problem() {
    std::lock_guard<os::CriticalSection> hold(count_lock_);
    return problem_;
}

int IsamBinding::Term() noexcept {
    std::lock_guard<os::CriticalSection> hold(count_lock_);
    // A Term without a matching Init leaves the count at 0 and unloads nothing.
    if (count_ > 0 && --count_ == 0) {
        Unbind();
    }
    return 1;
}

void IsamBinding::Bind() {
    for (int i = 0; i < kIsamEntryCount; ++i) {
        auto entry = static_cast<IsamEntry>(i);
        if (flavour_ == IsamFlavour::kMbp && MbpLacks(entry)) {
            continue;
        }
        // A null address is no failure of Init: Has answers false for the entry and CallHeld
        // refuses it.
        entries_[static_cast<std::size_t>(i)] = library_.Symbol(kEntryNames[i]);
    }
    lib_iserrno_ = Variable<int>(library_, "iserrno");
    lib_iserrio_ = Variable<int>(library_, "iserrio");
    lib_isrecnum_ = Variable<int>(library_, "isrecnum");
    lib_isstat_[0] = Variable<char>(library_, "isstat1");
    lib_isstat_[1] = Variable<char>(library_, "isstat2");
    // For the other flavours these pointers stay null, so CallHeld passes no record length to the
    // library.
    if (flavour_ == IsamFlavour::kDisam) {
        lib_isreclen_ = Variable<int>(library_, "isreclen");
        lib_isstat_[2] = Variable<char>(library_, "isstat3");
        lib_isstat_[3] = Variable<char>(library_, "isstat4");
    }
    // Since isreclen is bound for kDisam alone, only that flavour can take the short path.
    whole_status_ = flavour_ != IsamFlavour::kMbp && lib_iserrno_ != nullptr &&
                    lib_iserrio_ != nullptr && lib_isrecnum_ != nullptr &&
                    lib_isreclen_ != nullptr &&
                    std::all_of(lib_isstat_.begin(), lib_isstat_.end(),
                                [](const char* stat) { return stat != nullptr; });
}

void IsamBinding::Unbind() noexcept {
    // These addresses point into the library, so they are cleared along with unloading it.
    entries_.fill(nullptr);
    lib_iserrno_ = lib_iserrio_ = lib_isrecnum_ = lib_isreclen_ = nullptr;
    lib_isstat_.fill(nullptr);
    whole_status_ = false;
    library_.Unload();
}

void IsamBinding::SetInternalUnsupportedCodes(IsamEntry entry) noexcept {
    // The record number and length are not touched and keep their earlier values.
    internal_.iserrno = cisam::kNotOpen;
    internal_.iserrio = flavour_ == IsamFlavour::kCisam && entry == IsamEntry::kOpen ? 34 : 0;
    internal_.isstat1 = '9';
    internal_.isstat2 = '0';
    internal_.isstat3 = '4';
    internal_.isstat4 = '0';
}

void IsamBinding::GetInternalStatusCodes(IsamEntry entry) noexcept {
    if (whole_status_) {
        // Once for every call: no variable to look for.
        internal_.iserrno = *lib_iserrno_;
        internal_.iserrio = *lib_iserrio_;
        internal_.isstat1 = *lib_isstat_[0];
        internal_.isstat2 = *lib_isstat_[1];
        internal_.isstat3 = *lib_isstat_[2];
        internal_.isstat4 = *lib_isstat_[3];
    } else if (flavour_ == IsamFlavour::kMbp) {
        // A variable that is not bound leaves the earlier value in place; the third and fourth
        // status bytes become zero bytes, not the digit '0'.
        if (lib_iserrno_ != nullptr) {
            internal_.iserrno = *lib_iserrno_;
        }
        if (lib_iserrio_ != nullptr) {
            internal_.iserrio = *lib_iserrio_;
        }
        if (lib_isstat_[0] != nullptr) {
            internal_.isstat1 = *lib_isstat_[0];
        }
        if (lib_isstat_[1] != nullptr) {
            internal_.isstat2 = *lib_isstat_[1];
        }
        internal_.isstat3 = '\0';
        internal_.isstat4 = '\0';
    } else {
        internal_.iserrno = lib_iserrno_ != nullptr ? *lib_iserrno_ : cisam::kNotOpen;
        internal_.iserrio = lib_iserrio_ != nullptr ? *lib_iserrio_ : 0;
        // Stands in for status bytes that are not bound: with iserrno 0 a missing isstat3 reads
        // '0', with any other iserrno '9'.
        char fallback = internal_.iserrno != 0 ? '9' : '0';
        char* stats[4] = {&internal_.isstat1, &internal_.isstat2, &internal_.isstat3,
                          &internal_.isstat4};
        for (std::size_t i = 0; i < 4; ++i) {
            *stats[i] = lib_isstat_[i] != nullptr ? *lib_isstat_[i] : fallback;
        }
    }
    // Only entries in the masks update these two: kRead sets both, kIndexInfo only the length, and
    // kClose leaves both as an earlier call set them.
    if (IsamEntrySetsRecnum(entry)) {
        internal_.isrecnum = lib_isrecnum_ != nullptr ? *lib_isrecnum_ : 0;
    }
    if (IsamEntrySetsReclen(entry)) {
        internal_.isreclen = lib_isreclen_ != nullptr ? *lib_isreclen_ : 0;
    }
}

}  // namespace ks::isam
