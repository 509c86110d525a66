// The Use-Preferences flags, one repository attribute per kind of value.
#include "generator/schema/settings/values/usepreferences.h"

#include "generator/schema/settings/values/attributes.h"

namespace ks::schema::settings {

// Moves the four Use-Preferences flags between an array and the repository, pairing flag i with
// the attribute name at index i. Reordering the names therefore changes which flag each position
// means.
UsePreferences LoadUsePreferences(DBCHANDLE queue, PDBSCONNECTION_S repository) {
    UsePreferences flags{};
    for (std::size_t i = 0; i < flags.size(); ++i) {
        const auto value = ReadAttribute(queue, repository, kUsePreferenceAttributes[i]);
        // Absence counts as yes, so a new repository starts with all flags set; a present value
        // other than "YES", such as "NO", clears the flag.
        flags[i] = !value.has_value() || *value == "YES";
    }
    return flags;
}

bool SaveUsePreferences(DBCHANDLE queue, PDBSCONNECTION_S repository, const UsePreferences& flags) {
    bool stored = true;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        stored &=
            StoreAttribute(queue, repository, kUsePreferenceAttributes[i], flags[i] ? "YES" : "NO");
    }
    return stored;
}

}  // namespace ks::schema::settings
