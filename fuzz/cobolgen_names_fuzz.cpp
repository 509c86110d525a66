// Arbitrary catalog names and connection strings through what the COBOL
// generator makes of them: COBOL data names (only letters, digits and inner
// "-", at most 30 characters), connection strings without passwords (a
// second pass changes nothing), literal pieces of at most 40 characters
// that give the text back, record-definition lines that stay one line, and
// declared types read from a type name (a decimal taken has 1 to 1000
// digits and no more places than digits; a type kept keeps at least its
// size).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "generator/cobol/connectstring.h"
#include "generator/cobol/names/cobolname.h"
#include "generator/cobol/programparts.h"
#include "generator/cobol/rdffile.h"
#include "generator/cobol/worktables/declaredtype.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\0');
    const std::string_view name = input.substr(0, cut);
    const std::string_view suffix =
        cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1, 12);

    const std::string made = ks::cobolgen::MakeCobolName(name);
    Require(made.size() <= ks::cobolgen::kCobolNameMax);
    for (char c : made) {
        Require(IsNameCharacter(c));
    }
    Require(made.empty() || (made.front() != '-' && made.back() != '-'));
    Require(!ks::cobolgen::IsReservedWord(made));
    if (suffix.find('\0') == std::string_view::npos) {
        Require(ks::cobolgen::MakeCobolName(name, suffix).size() <=
                ks::cobolgen::kCobolNameMax + 1);
    }

    const std::string connection = ks::cobolgen::WithoutPassword(input);
    Require(ks::cobolgen::WithoutPassword(connection) == connection);

    std::string joined;
    for (const std::string& piece : ks::cobolgen::LiteralPieces(input)) {
        Require(!piece.empty() && piece.size() <= 40);
        joined += piece;
    }
    std::string doubled;
    for (char c : input) {
        doubled += c;
        if (c == '"') {
            doubled += c;
        }
    }
    Require(joined == doubled);

    if (!ks::cobolgen::HoldsControlCharacter(name)) {
        ks::cobolgen::ColumnLayout column;
        column.column_name = std::string(name);
        column.data_name = made;
        const std::string text = ks::cobolgen::RdfText({column});
        std::size_t lines = 0;
        for (char c : text) {
            lines += c == '\n' ? 1 : 0;
        }
        Require(lines == 2);
    }
    ks::cobolgen::SourceColumn declared;
    declared.type_name = std::string(name);
    declared.data_type = static_cast<std::int16_t>(size % 2 == 0 ? 12 : 3);
    declared.column_size = static_cast<std::int32_t>(size);
    const std::int16_t described = declared.data_type;
    const std::int32_t described_size = declared.column_size;
    ks::cobolgen::TakeDeclaredType(declared);
    Require(declared.data_type != described ||
            declared.column_size >= static_cast<std::int32_t>(size));
    // A decimal the driver described in full is kept as it was described,
    // whatever its size; only one taken from the type name is bounded.
    const bool taken = declared.data_type != described || declared.column_size != described_size;
    if (taken && (declared.data_type == 2 || declared.data_type == 3)) {
        Require(declared.column_size >= 1 && declared.column_size <= 1000);
        Require(declared.decimal_digits >= 0 && declared.decimal_digits <= declared.column_size);
    }
    return 0;
}
