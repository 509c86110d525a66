// An alternate key's tree held against the record tree, and the status of what does not agree.
#include "mfbridge/reads/keycheck.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "lib/base/platform/files/filestamp.h"
#include "mfbridge/reads/berkeleytree.h"
#include "mfbridge/reads/readorder.h"

namespace ks::mfbridge {
namespace {

// The status of both files as the check saw them.
struct CheckedKey {
    ks::os::FileStamp records;
    ks::os::FileStamp entries;
    KeyAgreement agreement = KeyAgreement::kSound;
};

// Whether `record` holds `value` at `places`, one part after the other.
bool HoldsValue(const DBT& record, const DBT& value, const std::vector<KeyPart>& places) {
    return places.empty() ||
           RecordHoldsKey(record.data, record.size, places, value.data, value.size);
}

}  // namespace

KeyAgreement CheckAlternateTree(DB* primary, DB* alternate, std::uint32_t primary_length,
                                std::uint64_t records, const std::vector<KeyPart>& places,
                                const std::function<void(const DBT&, const DBT&)>& each) {
    const Cursor entries = OpenCursor(alternate);
    const Cursor lookup = OpenCursor(primary);
    if (!entries || !lookup || records == kUncounted) {
        return KeyAgreement::kUnreadable;
    }
    std::uint64_t count = 0;
    std::string before;  // the value of the entry read before
    DBT value{};
    DBT data{};
    int result = 0;
    while ((result = entries->get(entries.get(), &value, &data, DB_NEXT)) == 0) {
        if (data.size < primary_length) {
            return KeyAgreement::kUnreadable;
        }
        // Values come in the order of their bytes, shorter first where one
        // begins the other, as the tree keeps them.
        const std::string_view now(static_cast<const char*>(value.data), value.size);
        if (now < std::string_view(before) || ++count > records) {
            return KeyAgreement::kLeadsBack;
        }
        before.assign(now);
        DBT record_key{};
        record_key.data = data.data;
        record_key.size = primary_length;
        DBT record{};
        const int found = lookup->get(lookup.get(), &record_key, &record, DB_SET);
        if (found == DB_NOTFOUND) {
            return KeyAgreement::kEntryWithoutRecord;
        }
        if (found != 0) {
            return KeyAgreement::kUnreadable;
        }
        if (!HoldsValue(record, value, places)) {
            return KeyAgreement::kEntryWithOtherValue;
        }
        if (each) {
            each(value, record);
        }
    }
    if (result != DB_NOTFOUND) {
        return KeyAgreement::kUnreadable;
    }
    // Each entry names a record holding its value, and no more entries than
    // records were read: as many of them as records leave none out (unless
    // a run names one record twice, which a read of the run finds).
    return count < records ? KeyAgreement::kRecordWithoutEntry : KeyAgreement::kSound;
}

KeyAgreement CheckAlternateKey(const std::string& name, std::uint32_t key,
                               std::uint32_t primary_length, const std::vector<KeyPart>& places) {
    static std::mutex guard;
    static std::map<std::pair<std::string, std::uint32_t>, CheckedKey> checked;
    const std::string entries_name = name + "." + std::to_string(key);
    CheckedKey before;
    if (!ks::os::StampFile(name, before.records) ||
        !ks::os::StampFile(entries_name, before.entries)) {
        return KeyAgreement::kUnreadable;
    }
    const std::lock_guard<std::mutex> lock(guard);
    const auto known = checked.find({name, key});
    if (known != checked.end() && known->second.records == before.records &&
        known->second.entries == before.entries) {
        return known->second.agreement;
    }
    const Db primary = OpenTree(name);
    const Db alternate = OpenTree(entries_name);
    if (!primary || !alternate) {
        return KeyAgreement::kUnreadable;
    }
    before.agreement = CheckAlternateTree(primary.get(), alternate.get(), primary_length,
                                          TreeEntries(primary.get()), places);
    CheckedKey after;
    if (!ks::os::StampFile(name, after.records) ||
        !ks::os::StampFile(entries_name, after.entries) || !(after.records == before.records) ||
        !(after.entries == before.entries)) {
        checked.erase({name, key});
        return KeyAgreement::kSound;
    }
    checked[{name, key}] = before;
    return before.agreement;
}

unsigned char DamageStatus(KeyAgreement agreement) {
    switch (agreement) {
        case KeyAgreement::kEntryWithoutRecord:
            return kEntryWithoutRecord;
        case KeyAgreement::kRecordWithoutEntry:
            return kRecordWithoutEntry;
        case KeyAgreement::kEntryWithOtherValue:
            return kEntryWithOtherValue;
        case KeyAgreement::kLeadsBack:
            return kIndexOutOfOrder;
        case KeyAgreement::kSound:
        case KeyAgreement::kUnreadable:
            break;
    }
    return 0;
}

}  // namespace ks::mfbridge
