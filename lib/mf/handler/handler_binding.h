// The handler entries of mfbridge32, bound on first use and kept until the
// last use of the handler layer ends.
#pragma once

#include <cstdint>

#include "lib/base/platform/process/dynlib.h"
#include "lib/dbc/messages/types.h"
#include "lib/mf/fcd3.h"
#include "lib/mf/handler/handler.h"
#include "lib/mf/handler/handler_mutex.h"

namespace ks::mf {

class HandlerBinding {
  public:
    using Handler = void (*)(KSBYTE_T* opcode, MFFCD3* fcd);
    // The bridge's locate entry: a name buffer and a 2-byte marker.
    using Locator = int (*)(KSCHAR_T* name, const std::int16_t* marker);
    // The bridge's entry for reads of key bytes alone.
    using KeyReads = int (*)(MFFCD3* fcd, int key);
    // The bridge's entry for reads that pass a key's run of equal values.
    using PassingReads = int (*)(MFFCD3* fcd, const KSBYTE_T* value, int length,
                                 std::uint64_t* passed);
    // The bridge's entry for a keyed read and the pass of its run in one call.
    using KeyedPassingReads = int (*)(MFFCD3* fcd, const KSBYTE_T* value, int length,
                                      std::uint64_t* passed, KSBYTE_T* first, int room);
    // The bridge's entry for reads of the next record made ahead.
    using AheadReads = int (*)(MFFCD3* fcd, KSBYTE_T* room, int capacity);

    // Binds the library when no entry is bound yet; true when bound.
    bool LoadInterface();
    void FreeInterface() noexcept;
    bool bound() const noexcept { return handler_ != nullptr; }
    // Why the last LoadInterface failed: the library's file and the system's reason.
    const std::string& problem() const noexcept { return problem_; }
    // False when the handler mutex could not be made.
    bool has_mutex() const noexcept { return handler_mutex_.valid(); }

    // Calls the handler under the handler mutex; 9/13 without an entry.
    void Call(KSBYTE_T* opcode, MFFCD3* fcd);
    // Has the bridge expand `name` (a buffer of 512 characters) under the
    // handler mutex; nothing without a locate entry.
    void Locate(KSCHAR_T* name);
    // Has the bridge put only key `key`'s bytes into the record area at
    // reads by that key of the file of `fcd` (0: whole records again), under
    // the handler mutex; false without the bridge's entry for it or where
    // the bridge does not serve the file's reads.
    bool ReadKeysOnly(MFFCD3* fcd, int key);
    // Has the bridge read on through the file of `fcd`, passing the entries
    // of the key read key-only whose bytes are `value` (counted in
    // `passed`) up to the first other one, which it reads, or up to the
    // last entry of a run it counted whole (`run_ended`, nothing read past
    // it), under the handler mutex; false, with nothing read, without the
    // bridge's entry for it or where the bridge does not read the file so.
    bool ReadPassing(MFFCD3* fcd, const KSBYTE_T* value, int length, std::uint64_t& passed,
                     bool& run_ended);
    // Has the bridge make a keyed read without a lock of the file of `fcd`
    // and, where it reads a record, the pass ReadPassing makes of the run of
    // `value`, under one hold of the handler mutex: kPassed or kRunEnded
    // where both were made (the keyed read's outcome in `first`, an entry
    // of lib/mf/readahead.h in `room` bytes; the pass's in `fcd`), kReadAlone
    // where the keyed read alone was, kNotMade, with nothing read, without
    // the bridge's entry for it.
    KeyedPass ReadByKeyPassing(MFFCD3* fcd, const KSBYTE_T* value, int length,
                               std::uint64_t& passed, KSBYTE_T* first, int room);
    // Has the bridge make reads of the next record without a lock of the
    // file of `fcd` ahead into `room` (`capacity` bytes; lib/mf/readahead.h),
    // under the handler mutex: the entries written; 0, with nothing read,
    // without the bridge's entry for it or where the bridge does not read
    // the file so.
    int ReadAhead(MFFCD3* fcd, KSBYTE_T* room, int capacity);

  private:
    os::DynamicLibrary library_;
    Handler handler_ = nullptr;
    Locator locator_ = nullptr;
    KeyReads key_reads_ = nullptr;
    PassingReads passing_reads_ = nullptr;
    KeyedPassingReads keyed_passing_reads_ = nullptr;
    AheadReads ahead_reads_ = nullptr;
    HandlerMutex handler_mutex_;
    std::string problem_;
};

// The handler binding by its record's name.
using MFINTERFACE = HandlerBinding;

// The library name the binding loads.
inline constexpr const char* kBridgeLibrary = "mfbridge32.DLL";

}  // namespace ks::mf
