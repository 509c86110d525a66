// Binding arrays on the database service's wire (requests 7 to 10, replies 7
// and 8).
#include <algorithm>
#include <cstring>

#include "generator/client/remote/dbsremote_codec.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/wire/dbccomm.h"
#include "lib/wire/wire_io.h"

namespace ks::client {

namespace {

// Writes and reads the shape of a binding array: its sizes and, for each entry, type, scale, name,
// buffer size and indicator, but not the bound data. SendBindings and ReceiveBindings walk the
// same sequence of fields, so a change to one needs the same change in the other. Neither sends or
// expects a separate number of entries; both derive it from count and capacity through EntriesOf.
// Their loops ask WireLink::ok before each entry and stop once the stream has failed.
void SendLong(const WireLink& link, std::int32_t value) {
    DBCSendLongS(link.queue, link.connection, link.table, value);
}

std::int32_t ReceiveLong(const WireLink& link) {
    return DBCReceiveLongS(link.queue, link.connection, link.table);
}

// Entries the encodings carry: the smaller of count and capacity.
std::int32_t EntriesOf(std::int32_t count, std::int32_t capacity) {
    // A count of 5 with a capacity of 3 gives 3; a negative count or capacity gives 0, so the
    // loops do not run.
    return std::max(std::min(count, capacity), 0);
}

// The name's characters within its buffer, at most `namelength`.
DBCLEN NameLength(const DBSBINDING_S& entry) {
    if (entry.name == nullptr || entry.namemax <= 0 || entry.namelength <= 0) {
        return 0;
    }
    // The search stops at namemax because the name may fill its buffer without a terminator. With
    // namemax 8, the name "ID" and namelength 5, the result is 2.
    const void* end = std::memchr(entry.name, '\0', static_cast<std::size_t>(entry.namemax));
    const DBCLEN held = end != nullptr
                            ? static_cast<DBCLEN>(static_cast<const KSCHAR_T*>(end) - entry.name)
                            : entry.namemax;
    return std::min<DBCLEN>(held, entry.namelength);
}

}  // namespace

bool WireLink::ok() const {
    const DBCRETURN code = DBCGetMsgCodeS(queue);
    return code >= 0 && code != DBC_NO_DATA;
}

void SendBindings(const WireLink& link, const DBSBINDINGS_S* bindings) {
    // A null array is this single 0; the receiver stops at the same point.
    SendLong(link, bindings != nullptr);
    if (bindings == nullptr) {
        return;
    }
    SendLong(link, bindings->capacity);
    SendLong(link, bindings->count);
    SendLong(link, bindings->items != nullptr);
    if (bindings->items == nullptr) {
        return;
    }
    const std::int32_t entries = EntriesOf(bindings->count, bindings->capacity);
    for (std::int32_t i = 0; i < entries && link.ok(); ++i) {
        const DBSBINDING_S& entry = bindings->items[i];
        // The 1 marks an entry that is present. The receiver skips an entry marked 0 without
        // reading any fields for it.
        SendLong(link, 1);
        SendLong(link, entry.ctype);
        SendLong(link, entry.scale);
        SendLong(link, entry.namemax);
        const DBCLEN length = NameLength(entry);
        SendLong(link, static_cast<std::int32_t>(length));
        // The name pointer may be null when the length is 0, hence the empty literal.
        DBCSendStringS(link.queue, link.connection, link.table, length > 0 ? entry.name : "",
                       length);
        SendLong(link, entry.size);
        SendLong(link, entry.indicator);
    }
}

void ReceiveBindings(const WireLink& link, PDBSBINDINGS_S target, bool store) {
    if (ReceiveLong(link) == 0 || !link.ok()) {
        return;
    }
    const std::int32_t capacity = ReceiveLong(link);
    const std::int32_t count = ReceiveLong(link);
    const bool items = ReceiveLong(link) != 0;
    if (!link.ok()) {
        return;
    }
    // The sizes come from the stream, so they are checked before they drive the loop. A count and
    // capacity of 40000 are refused, while a count of 40000 with a capacity of 10 means 10 entries
    // and passes.
    if (count < 0 || capacity < 0 || EntriesOf(count, capacity) > kRemoteEntriesMax) {
        ks::wire::ReportProtocolError(link.queue, "a binding array of an impossible size");
        return;
    }
    store = store && target != nullptr;
    const std::int32_t entries = items ? EntriesOf(count, capacity) : 0;
    for (std::int32_t i = 0; i < entries && link.ok(); ++i) {
        if (ReceiveLong(link) == 0) {
            continue;
        }
        // The fields are gathered in a local entry first, so an entry cut off by a stream fault
        // leaves the caller's entry as it was.
        DBSBINDING_S got{};
        got.ctype = static_cast<std::int16_t>(ReceiveLong(link));
        got.scale = static_cast<std::int16_t>(ReceiveLong(link));
        ReceiveLong(link);  // namemax: the caller's buffer decides
        got.namelength = ReceiveLong(link);
        KSCHAR_T name[kRemoteNameMax] = {};
        DBCReceiveStringS(link.queue, link.connection, link.table, name, kRemoteNameMax);
        ReceiveLong(link);  // size: the caller's buffer decides
        got.indicator = ReceiveLong(link);
        // An entry that cannot be stored has been read in full by now, so the next one starts at
        // the right place.
        if (!link.ok() || !store || target->items == nullptr || i >= target->capacity) {
            continue;
        }
        DBSBINDING_S& entry = target->items[i];
        entry.ctype = got.ctype;
        entry.scale = got.scale;
        // The length is kept as received even when the name below is cut to namemax; NameLength
        // limits it again if the array is sent.
        entry.namelength = got.namelength;
        entry.indicator = got.indicator;
        if (entry.name != nullptr && entry.namemax > 0) {
            DBCStrCpyS(nullptr, entry.name, entry.namemax, name, DBC_NTS);
        }
    }
    if (store && link.ok()) {
        // The count may exceed the target's capacity: 12 columns described into 10 entries leave a
        // count of 12. Code that walks the items must therefore take the smaller of the two.
        target->count = count;
    }
}

}  // namespace ks::client
