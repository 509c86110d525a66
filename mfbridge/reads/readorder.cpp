#include "mfbridge/reads/readorder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "mfbridge/fcd3offsets.h"
#include "mfbridge/opcodekinds.h"
#include "mfbridge/reads/filestates.h"
#include "mfbridge/reads/keyparts.h"

namespace ks::mfbridge {
namespace {

using namespace fcd3;

struct ReadOrder {
    bool read = false;           // a record was read in this order
    std::vector<KeyPart> order;  // the first part of the key of reference
    std::vector<KeyPart> record_key;
    std::string last;            // its bytes in the last record (the B-tree's order)
    std::string kept;            // the record key of one record of the run
    bool by_record_key = false;  // `order` is the whole record key
    std::uint64_t steps = 0;     // reads in the run since `kept` was taken
    std::uint64_t period = 1;    // reads until it is taken anew
    // The first part of each key by its number, and the record key's parts,
    // read from the key block at the first start or keyed read by that key
    // after the open: the block stays as it is while the file is open.
    std::vector<std::vector<KeyPart>> firsts;
    std::vector<bool> known;
    bool record_key_known = false;
};

FileStates<ReadOrder>& Orders() {
    static FileStates<ReadOrder> orders;
    return orders;
}

void SetNine(unsigned char* fcd, unsigned char second) {
    fcd[kStatus] = '9';
    fcd[kStatus + 1] = second;
}

// The bytes of the one part of the record key where the record area holds
// them whole, as long as the last ones kept; null for another key of
// reference, a key of several parts or a part beyond the area.
const unsigned char* OneRecordKeyPart(const ReadOrder& order, const unsigned char* fcd) {
    if (!order.by_record_key || order.order.size() != 1) {
        return nullptr;
    }
    const KeyPart& part = order.order.front();
    const unsigned char* record = RecordArea(fcd);
    if (record == nullptr || part.length != order.last.size() ||
        part.offset + part.length > BigEndian(fcd + kMaxLength, 4)) {
        return nullptr;
    }
    return record + part.offset;
}

// Whether the record just read follows the ones before in `order`. The
// key bytes are held against the last ones where they lie in the record
// area, and copied only where they are kept. In the record key's own order
// of one part (a file read through from its start) that is one comparison
// and one copy of the part's bytes.
bool InOrder(ReadOrder& order, const unsigned char* fcd) {
    if (const unsigned char* key = order.read ? OneRecordKeyPart(order, fcd) : nullptr) {
        if (std::memcmp(key, order.last.data(), order.last.size()) <= 0) {
            return false;
        }
        std::memcpy(order.last.data(), key, order.last.size());
        order.steps = 0;
        order.period = 1;
        return true;
    }
    const int against_last = order.read ? CompareKey(fcd, order.order, order.last) : 1;
    if (against_last > 0) {
        order.read = true;
        KeyInto(fcd, order.order, order.last);
        // In the record key's own order one record has each value, and an
        // equal value is the same record again.
        if (!order.by_record_key) {
            KeyInto(fcd, order.record_key, order.kept);
        }
        order.steps = 0;
        order.period = 1;
        return true;
    }
    if (against_last < 0 || order.by_record_key ||
        CompareKey(fcd, order.record_key, order.kept) == 0) {
        return false;
    }
    if (++order.steps == order.period) {
        KeyInto(fcd, order.record_key, order.kept);
        order.steps = 0;
        order.period *= 2;
    }
    return true;
}

bool SameParts(const std::vector<KeyPart>& left, const std::vector<KeyPart>& right) {
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](const KeyPart& a, const KeyPart& b) {
                          return a.offset == b.offset && a.length == b.length;
                      });
}

// A new order by key `key` (from 0): GnuCOBOL's handler keeps a key of
// several parts in order by its first part.
void Begin(ReadOrder& order, const unsigned char* fcd, std::uint32_t key) {
    order.read = false;
    if (!order.record_key_known) {
        order.record_key = KeyParts(fcd, 0);
        order.record_key_known = true;
    }
    if (key >= KeyCount(fcd)) {
        order.order.clear();
        order.by_record_key = false;
        return;
    }
    if (key >= order.firsts.size()) {
        order.firsts.resize(key + 1);
        order.known.resize(key + 1);
    }
    if (!order.known[key]) {
        std::vector<KeyPart> parts = KeyParts(fcd, key);
        parts.resize(parts.empty() ? 0 : 1);
        order.firsts[key] = std::move(parts);
        order.known[key] = true;
    }
    order.order = order.firsts[key];
    order.by_record_key = SameParts(order.order, order.record_key);
}

// Forgets the key parts taken: the handler's open may fill in the block.
void ForgetKeys(ReadOrder& order) {
    order.firsts.clear();
    order.known.clear();
    order.record_key_known = false;
}

}  // namespace

void BeforeCall(std::uint16_t code, const unsigned char* fcd) noexcept {
    try {
        // A read of the next record goes on in the order begun before.
        if (fcd[kOrganization] != kIndexed || IsNextReadCode(code)) {
            return;
        }
        auto& orders = Orders();
        if (IsCloseCode(code) || IsPreviousReadCode(code)) {
            orders.Erase(fcd);
        } else if (IsOpenCode(code)) {
            ReadOrder& order = orders.Get(fcd);
            ForgetKeys(order);
            Begin(order, fcd, 0);
            ForgetKeys(order);
        } else if (IsStartCode(code) || IsKeyedReadCode(code)) {
            Begin(orders.Get(fcd), fcd, BigEndian(fcd + kKeyId, 2));
        }
    } catch (const std::bad_alloc&) {
        // Without memory the order is not held: reads go on unchecked.
    }
}

void AfterCall(std::uint16_t code, unsigned char* fcd) noexcept {
    try {
        if (fcd[kOrganization] != kIndexed || !(IsNextReadCode(code) || IsKeyedReadCode(code))) {
            return;
        }
        ReadOrder* order = Orders().Find(fcd);
        if (order == nullptr) {
            return;
        }
        if (fcd[kStatus] == '2' && fcd[kStatus + 1] == '3' && IsNextReadCode(code)) {
            SetNine(fcd, kEntryWithoutRecord);
        } else if (fcd[kStatus] == '0' && !InOrder(*order, fcd)) {
            SetNine(fcd, kIndexOutOfOrder);
        }
    } catch (const std::bad_alloc&) {
        // As above.
    }
}

}  // namespace ks::mfbridge
