// The awkward texts and how a statement spells them.
#include "tests/enginepaths/awkwardtexts.h"

#include <random>

namespace ks::enginepaths {

using namespace std::string_literals;

const std::vector<std::string>& AwkwardTexts() {
    static const std::vector<std::string> texts = {"STRASSE"s, "ss"s,     "\xDF"s,
                                                   "W\0EST"s,  "WEST"s,   "west"s,
                                                   "EAST"s,    "EAST  "s, " EAST"s,
                                                   "EA\t"s,    "EA\x01"s, "\t"s,
                                                   "\x01"s,    "ES\xAD"s, "ES"s,
                                                   "\xAD"s,    "\x9C"s,   "oe"s,
                                                   "\xE6"s,    "ae"s,     "\xE9"s,
                                                   "\xC9"s,    "e"s,      "A\0B"s,
                                                   "AB"s,      "^"s,      "\x88"s,
                                                   "Z"s,       "a"s,      "\0"s,
                                                   "\0   "s,   " \0"s,    "\0\0\0\0\0\0\0\0"s,
                                                   ""s};
    return texts;
}

std::vector<std::string> DrawnTexts(std::uint32_t seed, int count, int width) {
    static const std::string kBytes =
        "\0 \t\x01"
        "EASTWaes^\x88\xAD\xE6\xDF\x9C"s;
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> length(1, width);
    std::uniform_int_distribution<std::size_t> byte(0, kBytes.size() - 1);
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        std::string text;
        for (int n = length(random); n > 0; --n) {
            text += kBytes[byte(random)];
        }
        texts.push_back(text);
    }
    return texts;
}

std::string TextExpression(const std::string& text) {
    std::vector<std::string> parts;
    std::string plain;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= ' ' && b < 127 && c != '\'') {
            plain += c;
            continue;
        }
        if (!plain.empty()) {
            parts.push_back("'" + plain + "'");
            plain.clear();
        }
        parts.push_back("CHAR(" + std::to_string(b) + ")");
    }
    if (!plain.empty() || parts.empty()) {
        parts.push_back("'" + plain + "'");
    }
    std::string expression = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        expression = "CONCAT(" + expression + ", " + parts[i] + ")";
    }
    return expression;
}

}  // namespace ks::enginepaths
