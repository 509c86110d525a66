// The COBOL settings of the import, source format and copybook search, as repository attributes.
#include "generator/schema/settings/values/cobolsettings.h"

#include "generator/schema/settings/values/attributes.h"

namespace ks::schema::settings {

namespace {

// Moves the COBOL import settings between a CobolSettings and three repository attributes. Both
// directions go through the same attribute names and format texts, so a changed text here would no
// longer match what repositories already hold. Loading starts from the struct's defaults and
// replaces only what it recognizes, and saving always writes one of the three known formats.
constexpr char kSourceFormat[] = "SourceFormat";
constexpr char kCopybookPaths[] = "CopybookPaths";
constexpr char kCopybookExtensions[] = "CopybookExtensions";

constexpr char kFixed80[] = "FIXED 80";
constexpr char kFixed74[] = "FIXED 74";
constexpr char kFree[] = "FREE";

}  // namespace

CobolSettings LoadCobolSettings(DBCHANDLE queue, PDBSCONNECTION_S repository) {
    CobolSettings settings;
    const auto format = ReadAttribute(queue, repository, kSourceFormat);
    // An absent attribute compares unequal to both texts, so the fixed 80 default stays. A stored
    // "FIXED 72" also loads as kFixed80, and the next save replaces it with "FIXED 80".
    if (format == kFree) {
        settings.format = SourceFormat::kFree;
    } else if (format == kFixed74) {
        settings.format = SourceFormat::kFixed74;
    }
    settings.copybook_paths = ReadAttribute(queue, repository, kCopybookPaths).value_or("");
    settings.copybook_extensions =
        ReadAttribute(queue, repository, kCopybookExtensions).value_or("");
    return settings;
}

bool SaveCobolSettings(DBCHANDLE queue, PDBSCONNECTION_S repository,
                       const CobolSettings& settings) {
    const char* format = kFixed80;
    if (settings.format == SourceFormat::kFree) {
        format = kFree;
    } else if (settings.format == SourceFormat::kFixed74) {
        format = kFixed74;
    }
    bool stored = StoreAttribute(queue, repository, kSourceFormat, format);
    // The non-short-circuit &= makes this call run even when the one before failed; && would skip
    // it.
    stored &= StoreAttribute(queue, repository, kCopybookPaths, settings.copybook_paths);
    stored &= StoreAttribute(queue, repository, kCopybookExtensions, settings.copybook_extensions);
    return stored;
}

}  // namespace ks::schema::settings
