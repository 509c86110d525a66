// COBOL data names made from SQL names, kept clear of the reserved words.
#include "generator/cobol/names/cobolname.h"

#include <algorithm>
#include <iterator>

namespace ks::cobolgen {

namespace {

constexpr std::string_view kReservedWords[] = {
#include "generator/cobol/names/reserved_words.inc"
};

constexpr std::string_view kFieldSuffix = "-FIELD";

bool IsAsciiAlnum(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

void DropTrailingDashes(std::string& text) {
    while (!text.empty() && text.back() == '-') {
        text.pop_back();
    }
}

// A data name COBOL takes needs a letter ("2024" and "12-34" are numbers to
// the compiler, "" is nothing); such a name gets "-FIELD" like a reserved word.
bool HasLetter(std::string_view word) {
    return std::any_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

}  // namespace

bool IsReservedWord(std::string_view word) {
    return std::binary_search(std::begin(kReservedWords), std::end(kReservedWords), word);
}

std::string MakeCobolName(std::string_view name, std::string_view suffix) {
    std::string result;
    result.reserve(name.size() + kFieldSuffix.size() + suffix.size());
    for (char c : name) {
        if (!IsAsciiAlnum(c)) {
            result += '-';
        } else if (c >= 'a' && c <= 'z') {
            result += static_cast<char>(c - 'a' + 'A');
        } else {
            result += c;
        }
    }
    // Dashes at either end go first, so that a reserved word among them is
    // still found.
    DropTrailingDashes(result);
    result.erase(0, std::min(result.find_first_not_of('-'), result.size()));
    if (IsReservedWord(result) || (suffix.empty() && !HasLetter(result))) {
        if (result.size() + kFieldSuffix.size() + suffix.size() > kCobolNameMax) {
            const std::size_t room = kCobolNameMax - kFieldSuffix.size();
            result.resize(suffix.size() < room ? room - suffix.size() : 0);
        }
        result += kFieldSuffix;
    }
    if (result.size() + suffix.size() > kCobolNameMax) {
        result.resize(suffix.size() < kCobolNameMax ? kCobolNameMax - suffix.size() : 0);
        if (suffix.starts_with('-')) {
            DropTrailingDashes(result);
        }
    }
    result += suffix;
    DropTrailingDashes(result);
    result.erase(0, std::min(result.find_first_not_of('-'), result.size()));
    // A cut or a suffix can make a reserved word again ("DATE-...-X" cut
    // to "DATE", "" and "-FILE"): it gets its "-FIELD" like any other.
    if (IsReservedWord(result) || !HasLetter(result)) {
        return MakeCobolName(result);
    }
    return result;
}

}  // namespace ks::cobolgen
