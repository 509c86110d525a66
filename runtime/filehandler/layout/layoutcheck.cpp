// The check at OPEN that the FCD's record and keys fit the table, with the key map it makes.
#include "runtime/filehandler/layout/layoutcheck.h"

#include <string>

#include "runtime/filehandler/layout/keydefs.h"
#include "runtime/filehandler/layout/recordfit.h"
#include "runtime/filehandler/messages/errorlog.h"
#include "runtime/filehandler/settings/environment.h"
#include "runtime/filehandler/tables/tableopen.h"

namespace ks::fh {

namespace {

// Decides at OPEN whether a program's record and keys fit the table, and numbers the program's
// keys by the table's keys. Tests on recording mode, fields and organization come first; then each
// FCD key is compared with the table's keys as joined byte ranges. A key without a match is
// refused or, when simulation is on, built from whole fields and added to the table. The check
// therefore changes the table as well as the key map, and these changes stay when a later key is
// refused.
constexpr std::int32_t kNullIndicator = 4;

std::vector<ByteRange> TableKeyRanges(const FHFILE& table, const FHKEY& key) {
    std::vector<ByteRange> ranges;
    for (std::uint16_t column : key.columns) {
        const FHFIELD& field = table.fields[column];
        bool indicator = field.nullable == SQL_NULLABLE && field.null_mapping == kNullIndicator;
        // The indicator byte belongs to the key range: a nullable 10-byte field at offset 20 gives
        // {20,11}, which joins a field at 31.
        AppendRange(ranges, {field.offset, field.length + (indicator ? 1u : 0u)});
    }
    return ranges;
}

std::vector<ByteRange> FcdKeyRanges(const FcdKey& key) {
    std::vector<ByteRange> ranges;
    for (const ByteRange& component : key.components) {
        AppendRange(ranges, component);
    }
    return ranges;
}

bool Matches(const FHFILE& table, const FHKEY& key, const FcdKey& fcd_key) {
    bool duplicates = (fcd_key.flags & kKeyDuplicates) != 0;
    // Both sides are joined first, so columns at {0,5} and {5,3} match a single component {0,8}.
    // The duplicates setting must agree too.
    return key.non_unique == duplicates && TableKeyRanges(table, key) == FcdKeyRanges(fcd_key);
}

// A key of whole fields covering the FCD key's components; nothing when a
// part of a component is no whole field.
std::optional<FHKEY> SimulatedKey(const FHFILE& table, const FcdKey& fcd_key) {
    FHKEY key{std::nullopt, (fcd_key.flags & kKeyDuplicates) != 0, {}};
    // Each component is a copy that is used up field by field. With fields of 5 and 3 bytes at
    // offset 0, {0,8} yields both columns, while {0,6} leaves one byte that no field covers and
    // the key fails.
    for (ByteRange rest : fcd_key.components) {
        while (rest.length > 0) {
            bool found = false;
            for (size_t i = 0; i < table.fields.size(); ++i) {
                const FHFIELD& field = table.fields[i];
                // A field of length 0 would match without shortening the rest, and the loop would
                // never end.
                if (field.offset == rest.offset && field.length > 0 &&
                    field.length <= rest.length) {
                    key.columns.push_back(static_cast<std::uint16_t>(i));
                    rest.offset += field.length;
                    rest.length -= field.length;
                    found = true;
                    break;
                }
            }
            if (!found) {
                return std::nullopt;
            }
        }
    }
    return key;
}

}  // namespace

bool CheckTableLayout(FHFILE& table, const mf::Fcd& fcd, std::string_view name,
                      std::uint32_t simulate_indexes, KeyMap& keys) {
    const FHSETTINGS& settings = table.env->settings;
    auto refuse = [&](const std::string& message) {
        WriteLogLine(settings, message, name);
        return false;
    };
    if (fcd.recordingmode() != 0) {
        return refuse("Recording mode is not fixed: ");
    }
    if (table.fields.empty()) {
        return refuse("Invalid last table column: ");
    }
    if (!FieldsFitRecord(table, fcd.maxreclength(), name)) {
        return false;
    }
    // A sequential file has no keys to compare, so the key map is left as the caller passed it.
    if (fcd.organization() == mf::kOrganizationSequential) {
        return true;
    }
    if (fcd.organization() != mf::kOrganizationIndexed) {
        return refuse("Unsupported file organization: ");
    }
    auto fcd_keys = ReadKeyDefinitions(fcd.keydefaddress());
    if (!fcd_keys) {
        return refuse("The global key information area is not present or invalid: ");
    }
    // Key numbers start at 1, so entry 0 stays unused and keys[i] holds the table's number for FCD
    // key i.
    keys.assign(fcd_keys->size() + 1, 0);
    for (size_t i = 1; i <= fcd_keys->size(); ++i) {
        const FcdKey& fcd_key = (*fcd_keys)[i - 1];
        size_t match = 0;
        for (size_t j = 1; j <= table.keys.size(); ++j) {
            // The first matching key wins when the table has several alike.
            if (Matches(table, table.keys[j - 1], fcd_key)) {
                match = j;
                break;
            }
        }
        if (match == 0) {
            if (simulate_indexes == 0) {
                return refuse("No matching index for key number " + std::to_string(i) +
                              " (primary key is key number 1): ");
            }
            auto key = SimulatedKey(table, fcd_key);
            if (!key) {
                return refuse("Unable to create simulated key: ");
            }
            // Appending keeps the numbers already in the map valid, and a later FCD key may match
            // this one.
            table.keys.push_back(std::move(*key));
            match = table.keys.size();
        }
        keys[i] = static_cast<std::uint16_t>(match);
        // The reference is taken after the push_back, which may move the keys in memory.
        FHKEY& matched = table.keys[match - 1];
        matched.reports_duplicates = (fcd_key.flags & kKeyDuplicates) != 0;
        // Only a unique first key replaces identification by all columns; another way of
        // identifying rows set earlier is kept.
        if (i == 1 && table.row_identification == kRowByAllColumns && !matched.non_unique) {
            table.row_key = matched.columns;
            table.row_identification = kRowByUniqueKey;
        }
    }
    return true;
}

}  // namespace ks::fh
