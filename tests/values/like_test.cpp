/*
 * Checks LIKE on character and binary values, and the two helpers that derive a literal prefix and
 * the variants of a character from a pattern. Tables drive the public calls through Check, which
 * compares both the result and the states left in the queue. The matcher itself is also compared
 * with ReferenceLike, a slow but simple walk, over every short text and pattern that AllStrings
 * builds. The same exhaustive sets then show that a match always starts with variants of the
 * pattern's prefix.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/text/charcase.h"
#include "lib/dbc/strings/likematch.h"
#include "lib/dbc/messages/messages.h"
#include "lib/dbc/values/value.h"
#include "tests/support/queue_states.h"
#include "tests/values/value_builders.h"

namespace {

using namespace ks::test;

constexpr DBCBOOL T = DBC_BOOL_TRUE, F = DBC_BOOL_FALSE, U = DBC_BOOL_UNKNOWN;

// An empty escape means that no escape argument is passed at all, which differs from an escape
// that is a NULL value: the latter makes the result U. An empty states text means that the call
// must leave nothing in the queue.
struct LikeCase {
    DBCVALUE expression;
    DBCVALUE pattern;
    std::optional<DBCVALUE> escape;
    DBCBOOL expected;
    const char* states;
};

std::string Name(const LikeCase& c) {
    return Describe(c.expression) + " LIKE " + Describe(c.pattern);
}

// The function under test is a parameter, so the character and binary tables share this check.
void Check(const LikeCase& c,
           DBCBOOL (*like)(DBCHANDLE, const DBCVALUE*, const DBCVALUE*, const DBCVALUE*)) {
    // A new queue for each case keeps states of one case from showing up in the next.
    ScopedQueue queue;
    const DBCVALUE* escape = c.escape ? &*c.escape : nullptr;
    EXPECT_EQ(like(queue, &c.expression, &c.pattern, escape), c.expected) << Name(c);
    EXPECT_EQ(DrainStates(queue), c.states) << Name(c);
}

TEST(Like, MatchesCharacterValues) {
    // Trailing white space counts only in the pattern: "abc   " matches "abc", but "abc" does not
    // match "abc ". A NULL expression gives F, while a NULL pattern or escape gives U without a
    // state. An escape that is not exactly one character, or an operand that is no character
    // value, gives U with HY000.
    const LikeCase cases[] = {
        {Chars("ABC   "), Chars("abc"), {}, T, ""},
        {Chars("abc\t\r\n "), Chars("abc"), {}, T, ""},
        {Chars("abc"), Chars("abc "), {}, F, ""},
        {Chars(""), Chars(""), {}, T, ""},
        {Chars(""), Chars("%"), {}, T, ""},
        {Chars("   "), Chars(""), {}, T, ""},
        {Chars(""), Chars("_"), {}, F, ""},
        {Chars("abc"), Chars("a_c"), {}, T, ""},
        {Chars("ac"), Chars("a_c"), {}, F, ""},
        {Chars("xyz"), Chars("%Y%"), {}, T, ""},
        {Chars("xyz"), Chars("x%"), {}, T, ""},
        {Chars("xyz"), Chars("%x"), {}, F, ""},
        {Chars("a"), Chars("%__"), {}, F, ""},  // "_" always needs a character
        {Chars("ab"), Chars("%__"), {}, T, ""},
        {Chars("abcbc"), Chars("%bc"), {}, T, ""},
        {Chars("abcbd"), Chars("a%b%d"), {}, T, ""},
        {Chars("\xE9t\xE9"), Chars("\xC9T\xC9"), {}, T, ""},  // cp1252 upper case
        {Chars("stra\xDF"
               "e"),
         Chars("STRA\xDF"
               "E"),
         {},
         T,
         ""},
        {Chars("a%b"), Chars("a!%b"), Chars("!"), T, ""},
        {Chars("axb"), Chars("a!%b"), Chars("!"), F, ""},
        {Chars("a!b"), Chars("a!!b"), Chars("!"), T, ""},
        {Chars("a_b"), Chars("a__b"), Chars("_"), T, ""},
        {Chars("axb"), Chars("a__b"), Chars("_"), F, ""},
        {Chars("a"), Chars("a!"), Chars("!"), F, ""},  // a pattern ending in the escape
        {Chars("ab"), Chars("%!"), Chars("!"), F, ""},
        {Chars("x%"), Chars("%!%"), Chars("!"), T, ""},
        {Chars("abcdef", 3), Chars("abc"), {}, T, ""},  // lengths as given
        {Null(), Chars("x"), {}, F, ""},
        {Null(), NoData(), {}, F, ""},
        {Chars("x"), Null(), {}, U, ""},
        {Chars("x"), Chars("x"), Null(), U, ""},
        {NoData(), Chars("x"), {}, U, ""},
        {Chars("x"), NoData(), {}, U, ""},
        {Chars("x"), Chars("x"), NoData(), U, ""},
        {Chars("x"), Chars("x"), Chars("!!"), U, "HY000"},
        {Chars("x"), Chars("x"), Chars(""), U, "HY000"},
        {Int(1), Chars("1"), {}, U, "HY000"},
        {Chars("1"), Int(1), {}, U, "HY000"},
        {Chars("1"), Chars("1"), Int(1), U, "HY000"},
    };
    for (const LikeCase& c : cases) {
        Check(c, DBCLikeS);
    }
}

TEST(Like, NamesTheFaultInItsMessage) {
    ScopedQueue queue;
    DBCVALUE text = Chars("x"), bad_escape = Chars("ab"), number = Int(1);
    DBCLikeS(queue, &text, &text, &bad_escape);
    DBCLikeS(queue, &number, &text, nullptr);
    // The messages are compared in the order of the two calls: first the escape of two characters,
    // then the integer expression.
    EXPECT_EQ(DrainTexts(queue), (std::vector<std::string>{DBCMSG_INVALID_ESCAPE_CHARACTER_S,
                                                           DBCMSG_TYPE_MISMATCH_S}));
}

TEST(BinaryLike, ComparesBytesExactly) {
    const LikeCase cases[] = {
        {Bytes("AB"), Bytes("AB"), {}, T, ""},
        {Bytes("AB"), Bytes("ab"), {}, F, ""},
        {Bytes("a\0b"), Bytes("a_b"), {}, T, ""},
        {Bytes("a%b"), Bytes("a!%b"), Bytes("!"), T, ""},
        {Bytes("ab"), Bytes("%b"), {}, T, ""},
        {Null(), Bytes("x"), {}, U, ""},  // unlike LIKE on characters
        {Bytes("x"), Null(), {}, U, ""},
        {Bytes("x"), Bytes("x"), Bytes("!!"), U, "HY000"},
        {Chars("x"), Bytes("x"), {}, U, "HY000"},
        {Bytes("x"), Chars("x"), {}, U, "HY000"},
    };
    for (const LikeCase& c : cases) {
        Check(c, DBCBinaryLikeS);
    }
}

// The documented walk of LIKE taken literally: a "%" run tries every later
// expression position that holds the next pattern character and matches the
// rest recursively. Exponential, so only for short texts.
bool ReferenceLike(std::string_view e, std::string_view p, std::optional<char> esc) {
    auto same = [](char a, char b) { return ks::text::ToUpper(a) == ks::text::ToUpper(b); };
    auto is_escape = [&](char c) { return esc && c == *esc; };
    std::size_t ei = 0, pi = 0;
    while (ei < e.size() && pi < p.size()) {
        char pc = p[pi];
        // The escape is tested before the wildcards, so a "%" or "_" chosen as the escape loses
        // its wildcard meaning.
        if (is_escape(pc)) {
            // Steps onto the escaped character, which must match literally; the increments at the
            // end of the loop then move past it. A pattern that ends in the escape matches
            // nothing.
            if (++pi == p.size() || !same(p[pi], e[ei])) {
                return false;
            }
        } else if (pc == '%') {
            std::size_t consumed = 0;
            // Takes a mixed run of "%" and "_" as one unit, since only the number of "_" matters:
            // "%__" needs at least two characters, so it fails on "a" and matches "ab".
            while (pi < p.size() && (p[pi] == '%' || p[pi] == '_') && !is_escape(p[pi])) {
                consumed += p[pi++] == '_' ? 1 : 0;
            }
            // The loop condition keeps ei below e.size(), so the subtraction cannot wrap.
            if (consumed > e.size() - ei) {
                return false;
            }
            ei += consumed;
            if (pi == p.size()) {
                return true;
            }
            // The recursion must start at the escape, while the comparison below needs the
            // character after it. For "x%" LIKE "%!%" with escape "!", rest is 1 and pi is 2;
            // position 1 of the expression holds "%", and the recursion matches "%" against "!%".
            std::size_t rest = pi;
            if (is_escape(p[pi]) && ++pi == p.size()) {
                return false;
            }
            for (std::size_t k = ei; k < e.size(); ++k) {
                if (same(e[k], p[pi]) && ReferenceLike(e.substr(k), p.substr(rest), esc)) {
                    return true;
                }
            }
            return false;
        } else if (pc != '_' && !same(pc, e[ei])) {
            return false;
        }
        ++pi;
        ++ei;
    }
    // Once the pattern is used up, blanks and the control characters from tab to carriage return
    // may remain in the expression.
    while (ei < e.size() && (e[ei] == ' ' || (e[ei] >= '\t' && e[ei] <= '\r'))) {
        ++ei;
    }
    // Remaining "%" can match nothing, so "" matches "%". A remaining "_" is not skipped, and so
    // "" does not match "_".
    while (pi < p.size() && p[pi] == '%' && !is_escape(p[pi])) {
        ++pi;
    }
    return ei == e.size() && pi == p.size();
}

// Every string over `alphabet` up to `longest` characters.
std::vector<std::string> AllStrings(std::string_view alphabet, std::size_t longest) {
    std::vector<std::string> all{""};
    // The vector is also the work queue: strings added here are extended in later rounds. It is
    // walked by index because push_back may move the elements. Two letters and a longest of 2 give
    // 1 + 2 + 4 = 7 strings.
    for (std::size_t from = 0; from < all.size(); ++from) {
        if (all[from].size() == longest) {
            continue;
        }
        for (char c : alphabet) {
            all.push_back(all[from] + c);
        }
    }
    return all;
}

TEST(Like, AgreesWithTheDocumentedWalkOnEveryShortText) {
    // 1365 expressions and 1555 patterns make about 2.1 million pairs for each escape setting, so
    // a longer limit quickly becomes expensive.
    const auto expressions = AllStrings("aB !", 5);
    const auto patterns = AllStrings("Ab%_! ", 4);
    int differences = 0;
    for (std::optional<char> escape : {std::optional<char>{}, std::optional<char>{'!'}}) {
        for (const std::string& p : patterns) {
            for (const std::string& e : expressions) {
                bool expected = ReferenceLike(e, p, escape);
                // The counter moves only on a difference, and only the first nine are printed; the
                // total is still checked at the end.
                if (ks::dbc::LikeMatches(e, p, escape, true) != expected && ++differences < 10) {
                    ADD_FAILURE() << "'" << e << "' LIKE '" << p << "'"
                                  << (escape ? " ESCAPE '!'" : "") << " should be " << expected;
                }
            }
        }
    }
    EXPECT_EQ(differences, 0);
}

// Forty "%a" before a "%b" that finds no "b" would make a matcher that retries every split run
// practically forever.
TEST(Like, PatternsWithManyPercentSignsFinish) {
    std::string expression(20000, 'a');
    std::string pattern;
    for (int i = 0; i < 40; ++i) {
        pattern += "%a";
    }
    pattern += "%b";
    ScopedQueue queue;
    DBCVALUE e = Chars(expression), p = Chars(pattern);
    EXPECT_EQ(DBCLikeS(queue, &e, &p, nullptr), DBC_BOOL_FALSE);
    expression += 'B';
    // The value holds a pointer and a length, and appending may move the string, so it has to be
    // built again.
    e = Chars(expression);
    EXPECT_EQ(DBCLikeS(queue, &e, &p, nullptr), DBC_BOOL_TRUE);
    std::string underscores(5000, '_');
    // The two runs need 10000 characters before the final "b", which the 20001 characters of the
    // expression provide.
    std::string runs = "%" + underscores + "%" + underscores + "b";
    p = Chars(runs);
    EXPECT_EQ(DBCLikeS(queue, &e, &p, nullptr), DBC_BOOL_TRUE);
}

TEST(LikePrefix, IsThePatternUpToItsFirstWildcard) {
    // The patterns are string views because one of them contains a NUL. The prefix has its escapes
    // removed, so "N!%O%" with escape "!" gives "N%O".
    struct PrefixCase {
        std::string_view pattern;
        std::optional<char> escape;
        std::string_view prefix;
    };
    const PrefixCase cases[] = {
        {"NO%", {}, "NO"},
        {"NO", {}, "NO"},
        {"NO%X%", {}, "NO"},
        {"N_O%", {}, "N"},
        {"_NO", {}, ""},
        {"%", {}, ""},
        {"", {}, ""},
        {"%NO", {}, ""},
        {"N!%O%", '!', "N%O"},
        {"N!_O%", '!', "N_O"},
        {"N!!%", '!', "N!"},
        {"N!%", {}, "N!"},   // no escape: "!" is a character
        {"NO!", '!', ""},    // ending in the escape: matches nothing
        {"N%O", '%', "NO"},  // "%" as the escape makes the next one literal
        {"\xE9T%", {}, "\xE9T"},
        {std::string_view("N\0O%", 4), {}, std::string_view("N\0O", 3)},
    };
    for (const PrefixCase& c : cases) {
        EXPECT_EQ(ks::dbc::LikeLiteralPrefix(c.pattern, c.escape), c.prefix) << c.pattern;
    }
}

// The variants of a character are exactly the characters it matches as a
// pattern of its own.
TEST(LikeVariants, AreTheCharactersACharacterMatches) {
    for (int c = 0; c < 256; ++c) {
        const char pattern_char = static_cast<char>(c);
        const char escape = pattern_char == '!' ? '#' : '!';
        // Escaping the character makes "%" and "_" stand for themselves, so each of the 256 bytes
        // can be tested as a literal.
        const std::string pattern{escape, pattern_char};
        for (bool fold : {true, false}) {
            const std::string variants = ks::dbc::LikeCharacterVariants(pattern_char, fold);
            EXPECT_TRUE(std::is_sorted(variants.begin(), variants.end(), [](char a, char b) {
                // Compared as unsigned, since with a signed char the bytes from 0x80 up would sort
                // before the ASCII letters.
                return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
            }));
            for (int e = 0; e < 256; ++e) {
                const std::string expression(1, static_cast<char>(e));
                // Equality of both sides catches a variant that does not match as well as a
                // matching byte that is not listed.
                EXPECT_EQ(variants.find(static_cast<char>(e)) != std::string::npos,
                          ks::dbc::LikeMatches(expression, pattern, escape, fold))
                    << "pattern byte " << c << ", expression byte " << e << ", fold " << fold;
            }
        }
    }
    EXPECT_EQ(ks::dbc::LikeCharacterVariants('n', true), "Nn");
    EXPECT_EQ(ks::dbc::LikeCharacterVariants('n', false), "n");
    EXPECT_EQ(ks::dbc::LikeCharacterVariants('%', true), "%");
    EXPECT_EQ(ks::dbc::LikeCharacterVariants('\xE9', true), "\xC9\xE9");
}

// What a key range by the prefix rests on: every text a pattern matches
// begins, character by character, with a variant of its prefix.
TEST(LikePrefix, EveryMatchBeginsWithAVariantOfIt) {
    const auto expressions = AllStrings("aB !", 5);
    const auto patterns = AllStrings("Ab%_! ", 4);
    int failures = 0;
    for (std::optional<char> escape : {std::optional<char>{}, std::optional<char>{'!'}}) {
        for (const std::string& p : patterns) {
            const std::string prefix = ks::dbc::LikeLiteralPrefix(p, escape);
            for (const std::string& e : expressions) {
                if (!ks::dbc::LikeMatches(e, p, escape, true)) {
                    continue;
                }
                // A match shorter than the prefix is a failure in itself, and testing this first
                // keeps e[i] within the text.
                bool begins = e.size() >= prefix.size();
                for (std::size_t i = 0; begins && i < prefix.size(); ++i) {
                    begins = ks::dbc::LikeCharacterVariants(prefix[i], true).find(e[i]) !=
                             std::string::npos;
                }
                if (!begins && ++failures < 10) {
                    ADD_FAILURE() << "'" << e << "' LIKE '" << p << "' but not its prefix '"
                                  << prefix << "'";
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
