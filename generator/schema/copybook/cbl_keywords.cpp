// The keywords the COBOL parser knows, by their words, and a word's keyword number.
#include <unordered_map>

#include "generator/schema/copybook/cbl_token.h"

namespace ks::cobol {
namespace {

// Words are stored in upper case and compared exactly. Different spellings can share a number, as
// COMP and COMPUTATIONAL, PIC and PICTURE or THRU and THROUGH do, so the parser tests a single
// class for them. The order is not strictly alphabetical (RECORDS stands before RECORDING), so a
// binary search over the table would miss entries. Adding a word here takes it away as a plain
// word: wherever the parser asks for CBL_TOKEN_WORD, it no longer fits.
constexpr Keyword kKeywords[] = {
    {"ACCESS", CBL_KW_ACCESS},
    {"ALTERNATE", CBL_KW_ALTERNATE},
    {"AND", CBL_KW_AND},
    {"AUTOMATIC", CBL_KW_AUTOMATIC},
    {"BINARY", CBL_KW_BINARY},
    {"CHARACTERS", CBL_KW_CHARACTERS},
    {"CLOSE", CBL_KW_CLOSE},
    {"COMP", CBL_KW_COMP},
    {"COMPUTATIONAL", CBL_KW_COMP},
    {"COMP-0", CBL_KW_COMP_0},
    {"COMPUTATIONAL-0", CBL_KW_COMP_0},
    {"COMP-1", CBL_KW_COMP_1},
    {"COMPUTATIONAL-1", CBL_KW_COMP_1},
    {"COMP-2", CBL_KW_COMP_2},
    {"COMPUTATIONAL-2", CBL_KW_COMP_2},
    {"COMP-3", CBL_KW_COMP_3},
    {"COMPUTATIONAL-3", CBL_KW_COMP_3},
    {"COMP-4", CBL_KW_COMP_4},
    {"COMPUTATIONAL-4", CBL_KW_COMP_4},
    {"COMP-5", CBL_KW_COMP_5},
    {"COMPUTATIONAL-5", CBL_KW_COMP_5},
    {"COMP-6", CBL_KW_COMP_6},
    {"COMPUTATIONAL-6", CBL_KW_COMP_6},
    {"COMP-X", CBL_KW_COMP_X},
    {"COMPUTATIONAL-X", CBL_KW_COMP_X},
    {"CONTAINS", CBL_KW_CONTAINS},
    {"COPY", CBL_KW_COPY},
    {"DEPENDING", CBL_KW_DEPENDING},
    {"DISPLAY", CBL_KW_DISPLAY},
    {"DISPLAY-1", CBL_KW_DISPLAY_1},
    {"DUPLICATES", CBL_KW_DUPLICATES},
    {"DYNAMIC", CBL_KW_DYNAMIC},
    {"END-START", CBL_KW_END_START},
    {"EQUAL", CBL_KW_EQUAL},
    {"EXCLUSIVE", CBL_KW_EXCLUSIVE},
    {"EXTEND", CBL_KW_EXTEND},
    {"FD", CBL_KW_FD},
    {"FILE", CBL_KW_FILE},
    {"FILLER", CBL_KW_FILLER},
    {"FIXED", CBL_KW_FIXED},
    {"FROM", CBL_KW_FROM},
    {"GREATER", CBL_KW_GREATER},
    {"I-O", CBL_KW_I_O},
    {"IN", CBL_KW_IN},
    {"INDEXED", CBL_KW_INDEXED},
    {"INPUT", CBL_KW_INPUT},
    {"INVALID", CBL_KW_INVALID},
    {"IS", CBL_KW_IS},
    {"KEY", CBL_KW_KEY},
    {"LABEL", CBL_KW_LABEL},
    {"LEADING", CBL_KW_LEADING},
    {"LENGTH", CBL_KW_LENGTH},
    {"LESS", CBL_KW_LESS},
    {"LINE", CBL_KW_LINE},
    {"LOCK", CBL_KW_LOCK},
    {"MANUAL", CBL_KW_MANUAL},
    {"MODE", CBL_KW_MODE},
    {"MULTIPLE", CBL_KW_MULTIPLE},
    {"NEXT", CBL_KW_NEXT},
    {"NO", CBL_KW_NO},
    {"NOT", CBL_KW_NOT},
    {"OCCURS", CBL_KW_OCCURS},
    {"OF", CBL_KW_OF},
    {"ON", CBL_KW_ON},
    {"OPEN", CBL_KW_OPEN},
    {"OPTIONAL", CBL_KW_OPTIONAL},
    {"OR", CBL_KW_OR},
    {"ORGANIZATION", CBL_KW_ORGANIZATION},
    {"OUTPUT", CBL_KW_OUTPUT},
    {"PACKED-DECIMAL", CBL_KW_PACKED_DECIMAL},
    {"PIC", CBL_KW_PIC},
    {"PICTURE", CBL_KW_PIC},
    {"PREVIOUS", CBL_KW_PREVIOUS},
    {"RANDOM", CBL_KW_RANDOM},
    {"READ", CBL_KW_READ},
    {"RECORD", CBL_KW_RECORD},
    {"RECORDS", CBL_KW_RECORDS},
    {"RECORDING", CBL_KW_RECORDING},
    {"REDEFINES", CBL_KW_REDEFINES},
    {"RELATIVE", CBL_KW_RELATIVE},
    {"RENAMES", CBL_KW_RENAMES},
    {"REPLACING", CBL_KW_REPLACING},
    {"REVERSED", CBL_KW_REVERSED},
    {"REWIND", CBL_KW_REWIND},
    {"SELECT", CBL_KW_SELECT},
    {"SEPARATE", CBL_KW_SEPARATE},
    {"SEQUENTIAL", CBL_KW_SEQUENTIAL},
    {"SIGN", CBL_KW_SIGN},
    {"SIZE", CBL_KW_SIZE},
    {"START", CBL_KW_START},
    {"STATUS", CBL_KW_STATUS},
    {"THAN", CBL_KW_THAN},
    {"THROUGH", CBL_KW_THROUGH},
    {"THRU", CBL_KW_THROUGH},
    {"TO", CBL_KW_TO},
    {"TRAILING", CBL_KW_TRAILING},
    {"USAGE", CBL_KW_USAGE},
    {"VALUE", CBL_KW_VALUE},
    {"VARIABLE", CBL_KW_VARIABLE},
    {"VARYING", CBL_KW_VARYING},
    {"WITH", CBL_KW_WITH},
    {"WORKING-STORAGE", CBL_KW_WORKING_STORAGE},
};

}  // namespace

// The table has no end marker, so a caller that walks it needs the count; null is accepted from
// one that does not. The table is static and must not be freed.
const Keyword* KeywordTable(size_t* count) {
    if (count != nullptr) {
        *count = std::size(kKeywords);
    }
    return kKeywords;
}

// Expects the word already in upper case: "COMPUTATIONAL-3" gives CBL_KW_COMP_3, but "comp-3"
// would come back as a plain word.
int32_t KeywordNumber(std::string_view word) {
    // Every word of the source is looked up: by hash, not through the table.
    static const std::unordered_map<std::string_view, int32_t> numbers = [] {
        // Built on the first call and kept until the program ends; C++ guarantees that this
        // happens once even if several threads call together. The keys are views, which stay valid
        // because the words are string literals.
        std::unordered_map<std::string_view, int32_t> map;
        for (const Keyword& keyword : kKeywords) {
            // emplace keeps the first entry for a word, so a second row with the same word and
            // another number would have no effect.
            map.emplace(keyword.text, keyword.number);
        }
        return map;
    }();
    const auto found = numbers.find(word);
    // An unlisted word is no error: names such as CUSTOMER-ID come out as CBL_TOKEN_WORD.
    return found != numbers.end() ? found->second : CBL_TOKEN_WORD;
}

}  // namespace ks::cobol
