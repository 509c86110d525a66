// The awkward texts and how a statement spells them.
#include "tests/enginepaths/awkwardtexts.h"

#include <algorithm>
#include <random>

namespace ks::enginepaths {

using namespace std::string_literals;

// Produces the texts the path tests store and the SQL that stores them. StoredTexts joins the
// fixed list, 16 drawn texts and six repeats, then shuffles them; StoredTextTables turns the
// result into statements to be run in order, spelling each text through TextExpression. The random
// choices come from the caller's generator or seed, so one build repeats its data when given the
// same seed.
const std::vector<std::string>& AwkwardTexts() {
    // The s suffix keeps the NULs: "W\0EST"s has five characters, where a plain literal would end
    // after the W.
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
    // Two adjacent literals, because \x01 followed directly by EA would be read as one longer hex
    // escape. The suffix applies to both joined, so the leading NUL counts among the 18 bytes.
    static const std::string kBytes =
        "\0 \t\x01"
        "EASTWaes^\x88\xAD\xE6\xDF\x9C"s;
    std::mt19937 random(seed);
    // Lengths start at 1, so no drawn text is empty, and `width` must be at least 1.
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

std::vector<std::string> StoredTexts(std::mt19937& random) {
    std::vector<std::string> texts = AwkwardTexts();
    const std::vector<std::string> drawn = DrawnTexts(static_cast<std::uint32_t>(random()), 16, 8);
    texts.insert(texts.end(), drawn.begin(), drawn.end());
    // The index stays within the fixed texts, which still lie at the front, so the repeats must be
    // added before the shuffle. With 34 fixed texts the result has 34 + 16 + 6 = 56.
    for (int i = 0; i < 6; ++i) {
        texts.push_back(texts[random() % AwkwardTexts().size()]);
    }
    std::shuffle(texts.begin(), texts.end(), random);
    return texts;
}

std::vector<std::string> StoredTextTables(const std::vector<std::string>& stored) {
    std::vector<std::string> statements = {
        "CREATE TABLE K (ID INTEGER NOT NULL, CODE CHAR(8), UNIQUE (ID), DUPLICATE (CODE))",
        "CREATE TABLE U (ID INTEGER NOT NULL, CODE CHAR(8), UNIQUE (ID))",
        "CREATE TABLE P (PID INTEGER NOT NULL, V CHAR(8), UNIQUE (PID))",
        "CREATE TABLE ONE (X INTEGER)",
        "INSERT INTO ONE VALUES (1)",
    };
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const std::string id = std::to_string(i + 1);
        // ONE has a single row, so each SELECT inserts exactly one; ONE must therefore be filled
        // before this loop's statements run.
        statements.push_back("INSERT INTO K (ID, CODE) SELECT " + id + ", " +
                             TextExpression(stored[i]) + " FROM ONE");
    }
    // Leaving CODE out makes it NULL; for 56 texts this row gets ID 57.
    const std::string null_id = std::to_string(stored.size() + 1);
    statements.push_back("INSERT INTO K (ID) VALUES (" + null_id + ")");
    // P and U are copied from K only once K is complete, so they hold the values as K gives them
    // back, the NULL row included.
    statements.push_back("INSERT INTO P SELECT ID, CODE FROM K");
    statements.push_back("INSERT INTO U SELECT ID, CODE FROM K");
    return statements;
}

std::string TextExpression(const std::string& text) {
    std::vector<std::string> parts;
    std::string plain;
    for (const char c : text) {
        // Through unsigned char the byte DF becomes CHAR(223); a signed char would give a negative
        // number.
        const auto b = static_cast<unsigned char>(c);
        // The quote is left out of the literals and becomes CHAR(39), so no literal needs
        // escaping.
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
    // An empty text has no parts yet and becomes '', which also keeps parts.front() below valid.
    if (!plain.empty() || parts.empty()) {
        parts.push_back("'" + plain + "'");
    }
    // Nests from the left, two arguments to each CONCAT: A, NUL, B becomes CONCAT(CONCAT('A',
    // CHAR(0)), 'B'), and a single part stays as it is.
    std::string expression = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        expression = "CONCAT(" + expression + ", " + parts[i] + ")";
    }
    return expression;
}

}  // namespace ks::enginepaths
