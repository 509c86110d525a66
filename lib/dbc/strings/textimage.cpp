// Images of text fields that are equal exactly where their texts are.
#include "lib/dbc/strings/textimage.h"

#include <array>

#include "lib/base/text/collation.h"

namespace ks::dbc {

namespace {

constexpr int kNone = -1;

// Per byte of the string sort: the least byte whose one sort unit is each
// of its units (kNone where no byte has it alone), and whether the byte is
// that byte for its own unit.
struct Representatives {
    std::array<std::array<int, 2>, 256> of{};
    std::array<int, 256> count{};
    std::array<bool, 256> own{};

    Representatives() {
        std::array<ks::text::SortUnit, 256> lone{};
        std::array<bool, 256> alone{};
        for (int b = 0; b < 256; ++b) {
            ks::text::SortUnit units[2];
            alone[b] = ks::text::SortUnitsOf(static_cast<unsigned char>(b), units) == 1;
            lone[b] = units[0];
        }
        for (int b = 0; b < 256; ++b) {
            ks::text::SortUnit units[2];
            count[b] = ks::text::SortUnitsOf(static_cast<unsigned char>(b), units);
            for (int u = 0; u < count[b]; ++u) {
                of[b][u] = kNone;
                for (int r = 0; r < 256 && of[b][u] == kNone; ++r) {
                    if (alone[r] && lone[r] == units[u]) {
                        of[b][u] = r;
                    }
                }
            }
            own[b] = count[b] == 1 && of[b][0] == b;
        }
    }
};

const Representatives& TheRepresentatives() {
    static const Representatives representatives;
    return representatives;
}

bool StringSort() {
    return ks::text::CurrentCollation() == ks::text::Collation::kStringSort;
}

// The field less its trailing blanks and NULs, which no text counts.
std::string_view TextOf(std::string_view field) {
    while (!field.empty() && (field.back() == ' ' || field.back() == '\0')) {
        field.remove_suffix(1);
    }
    return field;
}

}  // namespace

bool IsOwnTextImage(std::string_view field) {
    while (!field.empty() && field.back() == ' ') {
        field.remove_suffix(1);
    }
    if (!StringSort()) {
        return field.empty() || field.back() != '\0';
    }
    const Representatives& r = TheRepresentatives();
    for (char c : field) {
        if (!r.own[static_cast<unsigned char>(c)]) {
            return false;
        }
    }
    return true;
}

// A text holding a NUL, or any under the binary collation, is equal only
// to its own bytes; any other to the texts of its sort units, which the
// letters representing them spell.
bool AppendTextImage(std::string_view field, std::string& image) {
    const std::string_view text = TextOf(field);
    const std::size_t start = image.size();
    if (!StringSort() || text.find('\0') != std::string_view::npos) {
        image.append(text);
    } else {
        const Representatives& r = TheRepresentatives();
        for (char c : text) {
            const auto b = static_cast<unsigned char>(c);
            for (int u = 0; u < r.count[b]; ++u) {
                if (r.of[b][u] == kNone || image.size() - start == field.size()) {
                    image.resize(start);
                    return false;
                }
                image.push_back(static_cast<char>(r.of[b][u]));
            }
        }
        // A blank unit at the end, behind a byte that weighs nothing, is
        // text, which the padding could not be told from.
        if (image.size() > start && image.back() == ' ') {
            image.resize(start);
            return false;
        }
    }
    image.append(field.size() - (image.size() - start), ' ');
    return true;
}

void AppendTextUnits(std::string_view field, std::string& image) {
    for (char c : TextOf(field)) {
        ks::text::SortUnit units[2];
        const int n = ks::text::SortUnitsOf(static_cast<unsigned char>(c), units);
        for (int u = 0; u < n; ++u) {
            image.push_back(static_cast<char>(units[u].primary >> 8));
            image.push_back(static_cast<char>(units[u].primary & 0xFF));
            image.push_back(static_cast<char>(units[u].diacritic));
            image.push_back(static_cast<char>(units[u].case_weight));
        }
    }
}

}  // namespace ks::dbc
