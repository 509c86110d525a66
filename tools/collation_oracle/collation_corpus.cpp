// The strings whose order the collation tests fix, and C literals of them.
#include "tools/collation_oracle/collation_corpus.h"

#include <cstdio>

namespace ks::text::testing {

// Builds a fixed list of test strings and can print any byte string as C source. The corpus joins
// hand-picked strings, the single bytes 1 to 255 and 300 strings drawn from a ByteSource with a
// constant seed. Each draw advances that source's state, so the length is drawn before the
// characters, and changing the order of draws changes every later string.
std::string ByteSource::String(size_t min_length, size_t max_length, std::string_view alphabet) {
    // Both ends are included: String(1, 5) adds Next(5), which is 0 to 4, to 1. max_length must
    // not be below min_length, as the unsigned difference would wrap.
    std::string s(min_length + Next(static_cast<unsigned>(max_length - min_length) + 1), '\0');
    for (char& c : s) {
        // An empty alphabet takes the 256-byte branch, which also keeps Next from dividing by a
        // bound of zero.
        c = alphabet.empty() ? static_cast<char>(Next(256))
                             : alphabet[Next(static_cast<unsigned>(alphabet.size()))];
    }
    return s;
}

std::string CLiteral(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        // The question mark is escaped too, since two in a row can begin a trigraph.
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
            out += static_cast<char>(c);
        } else {
            char octal[8];
            // Three digits are the most an octal escape can take, so a digit that follows stays
            // separate: byte 1 and then '2' gives \0012. Byte 0xE9 gives \351.
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        }
    }
    return out + "\"";
}

std::vector<std::string> CollationCorpus() {
    using namespace std::string_literals;
    // Some literals are split because a hex escape would swallow a following letter such as 'e' or
    // 'a'. The s suffix keeps strings with a zero byte whole, where a plain literal would end at
    // that byte.
    std::vector<std::string> corpus = {
        // Punctuation inside words is an ordinary symbol in string sort.
        "coop",
        "co-op",
        "co op",
        "co'op",
        "Coop",
        "COOP",
        "co.op",
        "coop-",
        "-coop",
        "'coop",
        "cant",
        "can't",
        "can-t",
        "canT",
        "CANT",
        // Digits, fractions and superscripts.
        "0",
        "1",
        "10",
        "100",
        "2",
        "9",
        "a1",
        "a10",
        "a2",
        "\xbd",
        "\xbc",
        "\xbe",
        "\xb9",
        "\xb2",
        "\xb3",
        "1\xbd",
        // Accents and case.
        "resume",
        "r\xe9sum\xe9",
        "R\xe9sum\xe9",
        "RESUME",
        "r\xe9sume",
        "resum\xe9",
        "cote",
        "c\xf4te",
        "cot\xe9",
        "c\xf4t\xe9",
        "Cote",
        "C\xf4te",
        "\xe0",
        "\xc0",
        "a",
        "A",
        "\xe4",
        "\xc4",
        "\xe5",
        "\xc5",
        "\xf1",
        "\xd1",
        "n",
        "N",
        "\xff",
        "\x9f",
        "y",
        "Y",
        "\xfd",
        "\xdd",
        "\xe7",
        "\xc7",
        "\xf0",
        "\xd0",
        "\xf8",
        "\xd8",
        "\x9a",
        "\x8a",
        "\x9e",
        "\x8e",
        // Expansions: ligatures and the sharp s are spelt out.
        "Strasse",
        "Stra\xdf"
        "e",
        "STRASSE",
        "strasse",
        "ss",
        "\xdf",
        "s",
        "st",
        "ae",
        "\xe6",
        "\xc6",
        "AE",
        "Ae",
        "aE",
        "af",
        "ad",
        "oe",
        "\x9c",
        "\x8c",
        "OE",
        "th",
        "\xfe",
        "\xde",
        "TH",
        "Th",
        "ti",
        "tg",
        // Characters that weigh nothing.
        "co\xadop",
        "\xad",
        "\xad"
        "a",
        "a\xad",
        "a\0b"s,
        "ab",
        "\0"s,
        // Symbols, blanks and control characters.
        " ",
        "  ",
        "a b",
        "a  b",
        "a\tb",
        "a\x01",
        "a\x7f",
        "!",
        "~",
        "\x80",
        "$",
        "\xa3",
        "\xa5",
        "+",
        "<",
        "=",
        ">",
        "\xb1",
        "\xd7",
        "\xf7",
        "^",
        "\x88",
        "\x98",
        "\x85",
        "...",
        "\x96",
        "\x97",
        "-",
        "--",
        "\x91",
        "\x92",
        "\x93",
        "\x94",
        "'",
        "\"",
        "\x82",
        "\x84",
        "\x8b",
        "\x9b",
        "\xab",
        "\xbb",
        "\xa7",
        "\xb6",
        "\xa9",
        "\xae",
        "\x81",
        "\x8d",
        "\x8f",
        "\x90",
        "\x9d",
        "\xa0",
        "a\xa0"
        "b",
        // Prefixes.
        "",
        "b",
        "ba",
        "bab",
        "baa",
        "B",
        "BA",
        "bA",
        "Ba",
    };
    // Zero is left out because the list above already has it as a one-byte string. Others, such as
    // "a", now occur twice; duplicates are kept.
    for (int byte = 1; byte < 256; ++byte) {
        corpus.emplace_back(1, static_cast<char>(byte));
    }
    ByteSource random(1252);
    for (int i = 0; i < 300; ++i) {
        corpus.push_back(random.String(1, 5));
    }
    return corpus;
}

}  // namespace ks::text::testing
