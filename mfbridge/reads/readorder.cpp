// Reads of the next record held to key order: a key before the last, or a run met twice, is damage.
#include "mfbridge/reads/readorder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "mfbridge/fcd/fcd3offsets.h"
#include "mfbridge/fcd/opcodekinds.h"
#include "mfbridge/reads/filestates.h"
#include "mfbridge/reads/keyparts.h"

namespace ks::mfbridge {

using namespace fcd3;

struct ReadOrder {
    bool read = false;           // a record was read in this order
    std::vector<KeyPart> order;  // the first part of the key of reference
    std::vector<KeyPart> record_key;
    std::string last;            // its bytes in the last record (the B-tree's order)
    std::string kept;            // the record key of one record of the run
    bool by_record_key = false;  // `order` is the whole record key
    // `order` and `record_key` are of one part the record area holds whole
    // (OnePart), found as they are taken; `last` and `kept` are then as
    // long as that part.
    bool order_whole = false;
    bool record_key_whole = false;
    std::uint64_t steps = 0;   // reads in the run since `kept` was taken
    std::uint64_t period = 1;  // reads until it is taken anew
    // The first part of each key by its number, and the record key's parts,
    // read from the key block at the first start or keyed read by that key
    // after the open: the block stays as it is while the file is open.
    std::vector<std::vector<KeyPart>> firsts;
    std::vector<bool> known;
    bool record_key_known = false;
    // What a keyed read or a start by an alternate key of one part asked
    // for: the first `asked.size()` bytes of the key in the record area
    // before the call. The record the read (or the first read after the
    // start) gives holds them, or by a start not less or greater a value
    // not before them, where its entry holds its value.
    enum class Asked { kNone, kEqual, kNotBefore } asking = Asked::kNone;
    std::string asked;
    KeyPart asked_part;
};

namespace {

FileStates<ReadOrder>& Orders() {
    static FileStates<ReadOrder> orders;
    return orders;
}

void SetNine(unsigned char* fcd, unsigned char second) {
    fcd[kStatus] = '9';
    fcd[kStatus + 1] = second;
}

// Whether `parts` is one part that the record area holds whole; `kept`,
// which its bytes are held against, is then made as long as that part.
bool OnePart(const std::vector<KeyPart>& parts, std::string& kept, const unsigned char* fcd) {
    if (parts.size() != 1 ||
        parts.front().offset + parts.front().length > BigEndian(fcd + kMaxLength, 4)) {
        return false;
    }
    kept.resize(parts.front().length);
    return true;
}

// The bytes of one part in the record area, where `whole` says it lies there
// whole (OnePart); null else.
const unsigned char* WholePart(const std::vector<KeyPart>& parts, bool whole,
                               const unsigned char* fcd) {
    const unsigned char* record = whole ? RecordArea(fcd) : nullptr;
    return record != nullptr ? record + parts.front().offset : nullptr;
}

// The bytes of one key in the record read, held against or kept into
// `kept`, as CompareKey and KeyInto do: one comparison or one copy where
// the key is of one part that the record area holds whole.
class ReadKey {
  public:
    ReadKey(const std::vector<KeyPart>& parts, bool whole, std::string& kept,
            const unsigned char* fcd)
        : parts_(parts), kept_(kept), fcd_(fcd), whole_(WholePart(parts, whole, fcd)) {}
    int Against() const {
        return whole_ != nullptr ? std::memcmp(whole_, kept_.data(), kept_.size())
                                 : CompareKey(fcd_, parts_, kept_);
    }
    void Keep() {
        if (whole_ != nullptr) {
            std::memcpy(kept_.data(), whole_, kept_.size());
        } else {
            KeyInto(fcd_, parts_, kept_);
        }
    }

  private:
    const std::vector<KeyPart>& parts_;
    std::string& kept_;
    const unsigned char* fcd_;
    const unsigned char* whole_;
};

// One more record of the run of equal keys, its record key not the kept
// one: true at every power of two of them, where its record key is kept
// instead.
bool KeepsRecordKey(ReadOrder& order) {
    if (++order.steps != order.period) {
        return false;
    }
    order.steps = 0;
    order.period *= 2;
    return true;
}

// Whether the record just read follows the ones before in `order`. The
// key bytes are held against the last ones where they lie in the record
// area, and copied only where they are kept: for keys of one part, one
// comparison and one copy each (in the record key's own order of one part,
// a file read through from its start, one of each in all).
bool InOrder(ReadOrder& order, const unsigned char* fcd) {
    ReadKey key(order.order, order.order_whole, order.last, fcd);
    const int against_last = order.read ? key.Against() : 1;
    if (against_last > 0) {
        order.read = true;
        key.Keep();
        // In the record key's own order one record has each value, and an
        // equal value is the same record again.
        if (!order.by_record_key) {
            ReadKey(order.record_key, order.record_key_whole, order.kept, fcd).Keep();
        }
        order.steps = 0;
        order.period = 1;
        return true;
    }
    if (against_last < 0 || order.by_record_key) {
        return false;
    }
    ReadKey record_key(order.record_key, order.record_key_whole, order.kept, fcd);
    if (record_key.Against() == 0) {
        return false;
    }
    if (KeepsRecordKey(order)) {
        record_key.Keep();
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
        order.record_key_whole = OnePart(order.record_key, order.kept, fcd);
        order.record_key_known = true;
    }
    if (key >= KeyCount(fcd)) {
        order.order.clear();
        order.order_whole = false;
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
    order.order_whole = OnePart(order.order, order.last, fcd);
    order.by_record_key = SameParts(order.order, order.record_key);
}

// Notes what a keyed read or a start (`code`) by key `key` asks for, where
// the key is an alternate key of one part: a start compares the first
// `keylength` bytes where the description gives fewer than the key's.
void Ask(ReadOrder& order, std::uint16_t code, const unsigned char* fcd, std::uint32_t key) {
    using namespace ks::mf::op;
    order.asking = ReadOrder::Asked::kNone;
    const bool equal = IsKeyedReadCode(code) || code == kStartEqual || code == kStartEqualAnyLength;
    if (key == 0 || key >= order.firsts.size() || order.firsts[key].empty() ||
        !(equal || code == kStartGreater || code == kStartGreaterOrEqual)) {
        return;
    }
    const std::vector<KeyPart> parts = KeyParts(fcd, key);
    const unsigned char* record = RecordArea(fcd);
    if (parts.size() != 1 || record == nullptr ||
        parts.front().offset + parts.front().length > BigEndian(fcd + kMaxLength, 4)) {
        return;
    }
    order.asked_part = parts.front();
    const std::uint32_t length = BigEndian(fcd + kKeyLength, 2);
    if (!IsKeyedReadCode(code) && length > 0 && length < order.asked_part.length) {
        order.asked_part.length = length;
    }
    order.asked.assign(reinterpret_cast<const char*>(record) + order.asked_part.offset,
                       order.asked_part.length);
    order.asking = equal ? ReadOrder::Asked::kEqual : ReadOrder::Asked::kNotBefore;
}

// Whether the record just read holds what the keyed read or start before
// it asked for (Ask); each ask is held against one record.
bool HoldsAsked(ReadOrder& order, const unsigned char* fcd) {
    const ReadOrder::Asked asking = order.asking;
    order.asking = ReadOrder::Asked::kNone;
    const unsigned char* record = RecordArea(fcd);
    if (asking == ReadOrder::Asked::kNone || record == nullptr) {
        return true;
    }
    const int against =
        std::memcmp(record + order.asked_part.offset, order.asked.data(), order.asked.size());
    return asking == ReadOrder::Asked::kEqual ? against == 0 : against >= 0;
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
            ReadOrder& order = orders.Get(fcd);
            const std::uint32_t key = BigEndian(fcd + kKeyId, 2);
            Begin(order, fcd, key);
            Ask(order, code, fcd, key);
        }
    } catch (const std::bad_alloc&) {
        // Without memory the order is not held: reads go on unchecked.
    }
}

namespace {

// The read just made by `code` held against `order`.
void HoldAgainst(ReadOrder* order, bool next_read, unsigned char* fcd) noexcept {
    try {
        if (order == nullptr) {
            return;
        }
        if (fcd[kStatus] == '2' && fcd[kStatus + 1] == '3' && next_read) {
            order->asking = ReadOrder::Asked::kNone;
            SetNine(fcd, kEntryWithoutRecord);
        } else if (fcd[kStatus] != '0') {
            order->asking = ReadOrder::Asked::kNone;
        } else if (!HoldsAsked(*order, fcd)) {
            SetNine(fcd, kEntryWithOtherValue);
        } else if (!InOrder(*order, fcd)) {
            SetNine(fcd, kIndexOutOfOrder);
        }
    } catch (const std::bad_alloc&) {
        // As in BeforeCall.
    }
}

}  // namespace

void AfterCall(std::uint16_t code, unsigned char* fcd) noexcept {
    if (fcd[kOrganization] != kIndexed || !(IsNextReadCode(code) || IsKeyedReadCode(code))) {
        return;
    }
    HoldAgainst(Orders().Find(fcd), IsNextReadCode(code), fcd);
}

ReadOrder* NextReadOrder(const unsigned char* fcd) noexcept {
    return fcd[kOrganization] == kIndexed ? Orders().Find(fcd) : nullptr;
}

void AfterNextRead(ReadOrder* order, unsigned char* fcd) noexcept {
    HoldAgainst(order, true, fcd);
}

ReadOrder* RunOrderOf(const unsigned char* fcd, std::size_t record_key_length) noexcept {
    if (fcd[kOrganization] != kIndexed || fcd[kStatus] != '0') {
        return nullptr;
    }
    ReadOrder* order = Orders().Find(fcd);
    if (order == nullptr || !order->read || order->by_record_key || order->order.empty() ||
        !order->record_key_whole || order->kept.size() != record_key_length ||
        ReadKey(order->order, order->order_whole, order->last, fcd).Against() != 0) {
        return nullptr;
    }
    return order;
}

bool HoldRunEntry(ReadOrder& order, const unsigned char* record_key) noexcept {
    if (std::memcmp(record_key, order.kept.data(), order.kept.size()) == 0) {
        return false;
    }
    if (KeepsRecordKey(order)) {
        std::memcpy(order.kept.data(), record_key, order.kept.size());
    }
    return true;
}

}  // namespace ks::mfbridge
