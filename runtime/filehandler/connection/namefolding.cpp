// How a database finds names written without quotes: the letter case its catalog keeps them in.
#include "runtime/filehandler/connection/namefolding.h"

#include <algorithm>
#include <cctype>

#include "lib/odbc/odbcapi.h"

namespace ks::fh {

namespace {

char FoldChar(char c, bool upper) {
    // std::toupper and std::tolower are undefined for negative values other than EOF, so a char
    // above 127 must pass through unsigned char first.
    auto u = static_cast<unsigned char>(c);
    return static_cast<char>(upper ? std::toupper(u) : std::tolower(u));
}

}  // namespace

NameFolding FoldingOfIdentifierCase(int identifier_case) {
    switch (identifier_case) {
        case SQL_IC_UPPER:
            return NameFolding::kUpper;
        case SQL_IC_LOWER:
            return NameFolding::kLower;
        case SQL_IC_MIXED:
            return NameFolding::kAnyCase;
        // SQL_IC_SENSITIVE and unknown values both end here, so an unrecognized report never makes
        // names match loosely.
        default:
            return NameFolding::kExact;
    }
}

NameFolding FoldingOfLowerCaseTableNames(long setting) {
    switch (setting) {
        case 1:
            return NameFolding::kLower;
        case 2:
            return NameFolding::kAnyCase;
        default:
            return NameFolding::kExact;
    }
}

std::string FoldName(NameFolding folding, std::string_view name) {
    std::string folded(name);
    if (folding == NameFolding::kUpper || folding == NameFolding::kLower) {
        const bool upper = folding == NameFolding::kUpper;
        std::transform(folded.begin(), folded.end(), folded.begin(),
                       [upper](char c) { return FoldChar(c, upper); });
    }
    return folded;
}

bool FoldedNameMatches(NameFolding folding, std::string_view given, std::string_view catalog) {
    if (given == catalog) {
        return true;
    }
    // The size test must come first: std::equal takes its length from the given name alone and
    // would read past the end of a shorter catalog name.
    if (folding == NameFolding::kAnyCase) {
        return given.size() == catalog.size() &&
               std::equal(given.begin(), given.end(), catalog.begin(),
                          [](char a, char b) { return FoldChar(a, true) == FoldChar(b, true); });
    }
    // Just the given name is folded. Under kLower, "LVFILE" finds "lvfile" but not "LvFile", a
    // name that an unquoted reference could not reach.
    return folding != NameFolding::kExact && FoldName(folding, given) == catalog;
}

}  // namespace ks::fh
