// The handler entries of mfbridge32 bound by name, and each called under the handler lock.
#include "lib/mf/handler/handler_binding.h"

#include <mutex>

#include "lib/mf/fcd.h"
#include "lib/mf/handler/handler.h"

namespace ks::mf {

namespace {

// Finds the bridge library's entry points by name and passes calls through to them. LoadInterface
// must succeed before the handler can be reached; it leaves the main entry in `handler_`, which is
// also the sign that the library is bound, and the further entries in pointers that stay null
// where this library lacks them. The call methods test their pointer first, make no call through a
// null one, and otherwise hold the handler mutex for the length of the call.
constexpr const char* kHandlerNames[] = {"FHREDIR", "MFFH", "mFFH"};
constexpr std::int16_t kTerminatedName = -3;

}  // namespace

bool HandlerBinding::LoadInterface() {
    if (bound()) {
        return true;
    }
    const std::string setting = os::LibraryVariable(kBridgeLibrary);
    if (!library_.Load(os::LibraryFileName(kBridgeLibrary))) {
        problem_ = library_.error() + " (" + setting + " names the file)";
        return false;
    }
    // The first name found wins, so the order is a preference: a library that has both FHREDIR and
    // MFFH is called through FHREDIR.
    for (const char* name : kHandlerNames) {
        if ((handler_ = library_.FindFunction<Handler>(name)) != nullptr) {
            break;
        }
    }
    if (handler_ == nullptr) {
        problem_ = os::LibraryFileName(kBridgeLibrary) + " has no handler entry (" + setting +
                   " names the file)";
        // The library itself did load here, so it has to be unloaded again. FreeInterface leaves
        // `problem_` alone, so the reason set above survives.
        FreeInterface();
        return false;
    }
    problem_.clear();
    locator_ = library_.FindFunction<Locator>("KSLOCATEFILE");
    key_reads_ = library_.FindFunction<KeyReads>("KSKEYREADS");
    passing_reads_ = library_.FindFunction<PassingReads>("KSREADPASSING");
    keyed_passing_reads_ = library_.FindFunction<KeyedPassingReads>("KSREADKEYPASSING");
    ahead_reads_ = library_.FindFunction<AheadReads>("KSREADAHEAD");
    return true;
}

void HandlerBinding::FreeInterface() noexcept {
    // The pointers lead into the library, so they are cleared along with it; none may be called
    // after the unload.
    handler_ = nullptr;
    locator_ = nullptr;
    key_reads_ = nullptr;
    passing_reads_ = nullptr;
    keyed_passing_reads_ = nullptr;
    ahead_reads_ = nullptr;
    library_.Unload();
}

void HandlerBinding::Call(KSBYTE_T* opcode, MFFCD3* fcd) {
    if (handler_ == nullptr) {
        Fcd(fcd).set_status(FileStatus::Nine(kNoHandler));
        return;
    }
    std::lock_guard lock(handler_mutex_);
    handler_(opcode, fcd);
}

void HandlerBinding::Locate(KSCHAR_T* name) {
    if (locator_ != nullptr) {
        std::lock_guard lock(handler_mutex_);
        locator_(name, &kTerminatedName);
    }
}

bool HandlerBinding::ReadKeysOnly(MFFCD3* fcd, int key) {
    if (key_reads_ == nullptr) {
        return false;
    }
    std::lock_guard lock(handler_mutex_);
    return key_reads_(fcd, key) != 0;
}

bool HandlerBinding::ReadPassing(MFFCD3* fcd, const KSBYTE_T* value, int length,
                                 std::uint64_t& passed, bool& run_ended) {
    run_ended = false;
    if (passing_reads_ == nullptr) {
        return false;
    }
    std::lock_guard lock(handler_mutex_);
    // 2: the run's last entry was read, none past it.
    const int walked = passing_reads_(fcd, value, length, &passed);
    // A result of 1 gives true with `run_ended` false, 2 gives true for both, and 0 tells the
    // caller that nothing was read.
    run_ended = walked == 2;
    return walked != 0;
}

KeyedPass HandlerBinding::ReadByKeyPassing(MFFCD3* fcd, const KSBYTE_T* value, int length,
                                           std::uint64_t& passed, KSBYTE_T* first, int room) {
    if (keyed_passing_reads_ == nullptr) {
        return KeyedPass::kNotMade;
    }
    std::lock_guard lock(handler_mutex_);
    // Unlike in ReadPassing, 0 here still means that a record read was tried: the keyed read alone
    // was made.
    switch (keyed_passing_reads_(fcd, value, length, &passed, first, room)) {
        case 0:
            return KeyedPass::kReadAlone;
        case 2:
            return KeyedPass::kRunEnded;
        default:
            return KeyedPass::kPassed;
    }
}

int HandlerBinding::ReadAhead(MFFCD3* fcd, KSBYTE_T* room, int capacity) {
    if (ahead_reads_ == nullptr) {
        return 0;
    }
    std::lock_guard lock(handler_mutex_);
    return ahead_reads_(fcd, room, capacity);
}

}  // namespace ks::mf
