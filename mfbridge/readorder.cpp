#include "mfbridge/readorder.h"

#include <map>
#include <new>
#include <string>

#include "mfbridge/fcd3offsets.h"
#include "mfbridge/keyparts.h"

namespace ks::mfbridge {
namespace {

using namespace fcd3;

struct ReadOrder {
    std::uint32_t key = 0;     // the key of reference
    bool read = false;         // a record was read in this order
    std::string last;          // the first part of its key (the B-tree's order)
    std::string kept;          // the record key of one record of the run
    std::uint64_t steps = 0;   // reads in the run since `kept` was taken
    std::uint64_t period = 1;  // reads until it is taken anew
};

std::map<const unsigned char*, ReadOrder>& Orders() {
    static std::map<const unsigned char*, ReadOrder> orders;
    return orders;
}

bool IsOpenCode(std::uint16_t code) {
    return (code >= 0xFA00 && code <= 0xFA05) || code == 0xFA08;
}

bool IsCloseCode(std::uint16_t code) {
    return code >= 0xFA80 && code <= 0xFA82;
}

bool IsStartCode(std::uint16_t code) {
    return (code >= 0xFAE8 && code <= 0xFAEB) || code == 0xFAFE || code == 0xFAFF;
}

bool IsKeyedRead(std::uint16_t code) {
    return code == 0xFAF6 || code == 0xFA8E || code == 0xFADA || code == 0xFADB;
}

bool IsNextRead(std::uint16_t code) {
    return code == 0xFAF5 || code == 0xFA8D || code == 0xFAD8 || code == 0xFAD9;
}

bool IsPreviousRead(std::uint16_t code) {
    return code == 0xFAF9 || code == 0xFA8C || code == 0xFADE || code == 0xFADF;
}

void SetNine(unsigned char* fcd, unsigned char second) {
    fcd[kStatus] = '9';
    fcd[kStatus + 1] = second;
}

// The first part of the key of reference: GnuCOBOL's handler keeps a key of
// several parts in order by that part.
std::string OrderBytes(const unsigned char* fcd, std::uint32_t key) {
    std::vector<KeyPart> parts = KeyParts(fcd, key);
    parts.resize(parts.empty() ? 0 : 1);
    return KeyOf(fcd, parts);
}

// Whether the record just read follows the ones before in `order`.
bool InOrder(ReadOrder& order, const unsigned char* fcd) {
    std::string bytes = OrderBytes(fcd, order.key);
    const std::string record_key = KeyOf(fcd, KeyParts(fcd, 0));
    if (!order.read || bytes > order.last) {
        order.read = true;
        order.last = std::move(bytes);
        order.kept = record_key;
        order.steps = 0;
        order.period = 1;
        return true;
    }
    if (bytes < order.last || record_key == order.kept) {
        return false;
    }
    if (++order.steps == order.period) {
        order.kept = record_key;
        order.steps = 0;
        order.period *= 2;
    }
    return true;
}

}  // namespace

void BeforeCall(std::uint16_t code, const unsigned char* fcd) noexcept {
    try {
        if (fcd[kOrganization] != kIndexed) {
            return;
        }
        auto& orders = Orders();
        if (IsCloseCode(code) || IsPreviousRead(code)) {
            orders.erase(fcd);
        } else if (IsOpenCode(code)) {
            orders[fcd] = ReadOrder{};
        } else if (IsStartCode(code) || IsKeyedRead(code)) {
            ReadOrder order;
            order.key = BigEndian(fcd + kKeyId, 2);
            orders[fcd] = std::move(order);
        }
    } catch (const std::bad_alloc&) {
        // Without memory the order is not held: reads go on unchecked.
    }
}

void AfterCall(std::uint16_t code, unsigned char* fcd) noexcept {
    try {
        if (fcd[kOrganization] != kIndexed || !(IsNextRead(code) || IsKeyedRead(code))) {
            return;
        }
        auto& orders = Orders();
        const auto order = orders.find(fcd);
        if (order == orders.end()) {
            return;
        }
        if (fcd[kStatus] == '2' && fcd[kStatus + 1] == '3' && IsNextRead(code)) {
            SetNine(fcd, kEntryWithoutRecord);
        } else if (fcd[kStatus] == '0' && !InOrder(order->second, fcd)) {
            SetNine(fcd, kIndexOutOfOrder);
        }
    } catch (const std::bad_alloc&) {
        // As above.
    }
}

}  // namespace ks::mfbridge
