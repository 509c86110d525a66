// The encodings of the database service's binding arrays and values, on the
// transport of one exchange. Receivers are bounded: a reply never makes them
// write past the caller's buffers, nor change the sizes of the caller's
// arrays and buffers (capacity, namemax and size stay the caller's).
#pragma once

#include <cstdint>

#include "generator/client/dbsclient.h"

namespace ks::client {

// The transport of one exchange. Faults of the stream go to `queue`, which
// is kept apart from the caller's queue so that a broken stream is told from
// the service's own messages.
struct WireLink {
    DBCHANDLE queue;
    DBCHANDLE connection;
    DBCHANDLE table;
    // No fault of the stream so far.
    bool ok() const;
};

// Most entries a received binding array may announce: ODBC numbers
// parameters and columns in 16 bits.
inline constexpr std::int32_t kRemoteEntriesMax = 32767;
// Longest name a binding array carries, terminator included.
inline constexpr DBCLEN kRemoteNameMax = 256;

// True for the C types whose values travel (char, binary, numeric, the
// integer, floating, date, time, timestamp, GUID and byte types); big
// integers and unknown types have no encoding.
bool HasValueEncoding(std::int16_t ctype);
// False when an entry in use has a C type without an encoding, which goes
// to `ctype`.
bool AllEncodable(const DBSBINDINGS_S* bindings, std::int16_t& ctype);

// Presence, capacity, count and the entries up to the smaller of the two;
// names are cut to what their buffers hold.
void SendBindings(const WireLink& link, const DBSBINDINGS_S* bindings);
// Reads a binding array; with `store` (and a target) the described fields of
// the entries within the target's capacity, and the count, are replaced.
void ReceiveBindings(const WireLink& link, PDBSBINDINGS_S target, bool store);

// A catalog name of the tables request: 1 when it is null (else 0), its
// length, the name.
void SendCatalogName(const WireLink& link, const KSCHAR_T* name, DBCLEN length);

// The values of the entries in use: indicator, presence and the value.
void SendValues(const WireLink& link, const DBSBINDINGS_S* bindings);
// Reads the values of the entries of `target` in use; with `store` the
// indicators and data buffers receive them. A fixed-width value whose
// buffer is smaller than the value is dropped with "HY090" in `hMsgQueue`.
void ReceiveValues(DBCHANDLE hMsgQueue, const WireLink& link, PDBSBINDINGS_S target, bool store);

}  // namespace ks::client
