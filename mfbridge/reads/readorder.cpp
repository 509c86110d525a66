#include "mfbridge/reads/readorder.h"

#include <map>
#include <new>
#include <string>
#include <vector>

#include "mfbridge/fcd3offsets.h"
#include "mfbridge/reads/keyparts.h"
#include "mfbridge/opcodekinds.h"

namespace ks::mfbridge {
namespace {

using namespace fcd3;

struct ReadOrder {
    bool read = false;           // a record was read in this order
    std::vector<KeyPart> order;  // the first part of the key of reference
    std::vector<KeyPart> record_key;
    std::string last;   // its bytes in the last record (the B-tree's order)
    std::string kept;   // the record key of one record of the run
    std::string bytes;  // scratch, kept for its room
    std::string key;
    std::uint64_t steps = 0;   // reads in the run since `kept` was taken
    std::uint64_t period = 1;  // reads until it is taken anew
    // The first part of each key by its number, and the record key's parts,
    // read from the key block at the first start or keyed read by that key
    // after the open: the block stays as it is while the file is open.
    std::vector<std::vector<KeyPart>> firsts;
    std::vector<bool> known;
    bool record_key_known = false;
};

std::map<const unsigned char*, ReadOrder>& Orders() {
    static std::map<const unsigned char*, ReadOrder> orders;
    return orders;
}

void SetNine(unsigned char* fcd, unsigned char second) {
    fcd[kStatus] = '9';
    fcd[kStatus + 1] = second;
}

// Whether the record just read follows the ones before in `order`.
bool InOrder(ReadOrder& order, const unsigned char* fcd) {
    KeyInto(fcd, order.order, order.bytes);
    KeyInto(fcd, order.record_key, order.key);
    if (!order.read || order.bytes > order.last) {
        order.read = true;
        order.last.swap(order.bytes);
        order.kept.swap(order.key);
        order.steps = 0;
        order.period = 1;
        return true;
    }
    if (order.bytes < order.last || order.key == order.kept) {
        return false;
    }
    if (++order.steps == order.period) {
        order.kept.swap(order.key);
        order.steps = 0;
        order.period *= 2;
    }
    return true;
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
        if (fcd[kOrganization] != kIndexed) {
            return;
        }
        auto& orders = Orders();
        if (IsCloseCode(code) || IsPreviousReadCode(code)) {
            orders.erase(fcd);
        } else if (IsOpenCode(code)) {
            ReadOrder& order = orders[fcd];
            ForgetKeys(order);
            Begin(order, fcd, 0);
            ForgetKeys(order);
        } else if (IsStartCode(code) || IsKeyedReadCode(code)) {
            Begin(orders[fcd], fcd, BigEndian(fcd + kKeyId, 2));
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
        auto& orders = Orders();
        const auto order = orders.find(fcd);
        if (order == orders.end()) {
            return;
        }
        if (fcd[kStatus] == '2' && fcd[kStatus + 1] == '3' && IsNextReadCode(code)) {
            SetNine(fcd, kEntryWithoutRecord);
        } else if (fcd[kStatus] == '0' && !InOrder(order->second, fcd)) {
            SetNine(fcd, kIndexOutOfOrder);
        }
    } catch (const std::bad_alloc&) {
        // As above.
    }
}

}  // namespace ks::mfbridge
