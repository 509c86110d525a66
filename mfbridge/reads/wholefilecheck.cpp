// Every alternate key of an indexed file held against its records, the trees opened anew.
#include "mfbridge/reads/wholefilecheck.h"

#include <cstdint>
#include <string>

#include "lib/base/platform/entryguard.h"
#include "mfbridge/fcd/fcdname.h"
#include "mfbridge/reads/berkeleytree.h"
#include "mfbridge/reads/keycheck.h"
#include "mfbridge/reads/keyparts.h"

namespace ks::mfbridge {

// Opens the tree of the records, then the tree of each alternate key in turn, and stops at the
// first key that is unreadable or disagrees. The record key's length and the record tree's entry
// count are worked out once and passed to every check. A failure caught by the guard gives the
// same empty result as an unreadable tree.
std::optional<unsigned char> WholeFileDamage(const unsigned char* fcd) noexcept {
    return ks::GuardEntry(std::optional<unsigned char>(), [&]() -> std::optional<unsigned char> {
        const std::string name = FcdFileName(fcd);
        const std::uint32_t keys = KeyCount(fcd);
        if (name.empty() || keys == 0) {
            return std::nullopt;
        }
        // An alternate entry names its record by the record key's whole bytes.
        std::uint32_t record_key_length = 0;
        for (const KeyPart& part : KeyParts(fcd, 0)) {
            record_key_length += part.length;
        }
        const Db records = OpenTree(name);
        if (!records || record_key_length == 0) {
            return std::nullopt;
        }
        const std::uint64_t count = TreeEntries(records.get());
        // Key 0 is the record key, so alternates start at 1: with three keys, the trees named with
        // ".1" and ".2" are opened. With one key the loop is skipped and the answer is 0.
        for (std::uint32_t key = 1; key < keys; ++key) {
            const Db entries = OpenTree(name + "." + std::to_string(key));
            if (!entries) {
                return std::nullopt;
            }
            const KeyAgreement agreement = CheckAlternateTree(
                records.get(), entries.get(), record_key_length, count, KeyParts(fcd, key));
            // Tested before the damage branch, so that an unreadable tree is answered as unknown
            // and not turned into a status byte.
            if (agreement == KeyAgreement::kUnreadable) {
                return std::nullopt;
            }
            if (agreement != KeyAgreement::kSound) {
                return DamageStatus(agreement);
            }
        }
        return static_cast<unsigned char>(0);
    });
}

}  // namespace ks::mfbridge
