// Whether an alternate key's tree of a GnuCOBOL file and its record tree
// (berkeleytree.h) agree: every entry names a record that holds the entry's
// value, and every record has an entry. A writer killed between the two
// trees' pages leaves an entry without its record, or a record without its
// entry, and neither tree alone shows it.
#pragma once

#include <db.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mfbridge/reads/keyparts.h"

namespace ks::mfbridge {

enum class KeyAgreement {
    kSound,
    kEntryWithoutRecord,
    kRecordWithoutEntry,
    kEntryWithOtherValue,  // its record is there and holds another value at the key's place
    kLeadsBack,            // entries out of order, or a record named twice: leaves that lead back
    kUnreadable
};

// Reads `alternate` through and looks each entry's record up in `primary`
// by the record key its first `primary_length` bytes give: an entry
// without its record; where `places` are given (the key's parts in the
// record), an entry whose record holds another value there; fewer entries
// than the `records` of `primary`, a record without its entry; an entry
// before the one read before it, or more entries than records (each
// naming a record), leaves that lead back, where the read ends. `each`
// runs on every entry's value and record.
KeyAgreement CheckAlternateTree(
    DB* primary, DB* alternate, std::uint32_t primary_length, std::uint64_t records,
    const std::vector<KeyPart>& places,
    const std::function<void(const DBT& value, const DBT& record)>& each = nullptr);

// The same for alternate key `key` of the file `name`, its trees opened
// anew, once per process while both files stay as they are (size,
// modification and status change times, file number). A file another
// process changed while it was read gives kSound and is read again next
// time: a writer's pages half written out are no damage yet.
KeyAgreement CheckAlternateKey(const std::string& name, std::uint32_t key,
                               std::uint32_t primary_length, const std::vector<KeyPart>& places);

// The handler's second status byte after '9' for `agreement` (0 for kSound
// and kUnreadable).
unsigned char DamageStatus(KeyAgreement agreement);

}  // namespace ks::mfbridge
