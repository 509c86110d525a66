// Translating the published scripts into the dialect.
#include "harness/slt/scripttranslate.h"

#include <map>

#include "harness/slt/constructs.h"
#include "harness/slt/dialectform.h"
#include "harness/slt/sqltokens.h"

namespace ks::slt {
namespace {

using sqlshell::RecordKind;

// Translates a script in two passes over its records. The first turns statements and queries into
// dialect tokens and folds a CREATE INDEX, as a key element, into the tokens of the CREATE TABLE
// before it. The second writes the text and collects the constructs and standard forms, which has
// to wait because a later index can still change an earlier table.
bool IsCreateTable(const Tokens& t) {
    return t.size() > 3 && t[0].Is("CREATE") && t[1].Is("TABLE");
}

// TEXT columns as VARCHAR.
void TextAsVarchar(Tokens& t) {
    for (std::size_t i = 3; i < t.size(); ++i) {
        // The word before a type is its column's name. A column itself called TEXT follows "(" or
        // "," and is left alone.
        if (t[i].Is("TEXT") && (t[i - 1].kind == Token::Kind::kWord)) {
            t[i] = MakeToken("VARCHAR");
            t.insert(t.begin() + static_cast<std::ptrdiff_t>(i + 1),
                     {MakeToken("("), MakeToken(std::to_string(kTextLength)), MakeToken(")")});
        }
    }
}

// Whether a CREATE TABLE (with the keys folded so far) declares a key.
bool DeclaresKey(const Tokens& create) {
    for (std::size_t i = 3; i < create.size(); ++i) {
        if (create[i].Is("PRIMARY") || create[i].Is("UNIQUE") || create[i].Is("DUPLICATE")) {
            return true;
        }
    }
    return false;
}

// A CREATE [UNIQUE] INDEX name ON table (column [ASC|DESC], ...): the table
// and the key element that declares it. False for any other statement.
bool IndexAsKey(const Tokens& t, std::string& table, Tokens& key) {
    std::size_t i = 0;
    // Each i++ below reads one token and steps on; the minimum of seven tokens keeps these reads
    // within the list, with or without UNIQUE.
    if (t.size() < 7 || !t[i++].Is("CREATE")) {
        return false;
    }
    const bool unique = t[i].Is("UNIQUE");
    if (unique) {
        ++i;
    }
    if (!t[i++].Is("INDEX") || t[i++].kind != Token::Kind::kWord || !t[i++].Is("ON") ||
        i + 1 >= t.size() || t[i].kind != Token::Kind::kWord || !t[i + 1].Is("(")) {
        return false;
    }
    table = t[i].upper;
    const std::size_t close = ClosingParen(t, i + 1);
    // Anything after the column list makes this an index that a key element cannot express, so it
    // is not folded.
    if (close + 1 != t.size()) {
        return false;
    }
    key = {MakeToken(unique ? "UNIQUE" : "DUPLICATE"), MakeToken("(")};
    for (std::size_t k = i + 2; k < close; ++k) {
        // A key element carries no direction: "(A DESC, B)" becomes "(A, B)".
        if (t[k].Is("ASC") || t[k].Is("DESC")) {
            continue;
        }
        // A column entry made of anything but words and commas, such as an expression, is refused.
        // `key` is then half filled and must not be used.
        if (t[k].kind != Token::Kind::kWord && !t[k].Is(",")) {
            return false;
        }
        key.push_back(t[k]);
    }
    key.push_back(MakeToken(")"));
    return true;
}

}  // namespace

Translation TranslateScript(const sqlshell::Script& script, IndexForm form) {
    Translation translation;
    std::vector<Tokens> tokens(script.records.size());
    std::map<std::string, std::size_t> tables;  // name: its CREATE TABLE record
    for (std::size_t r = 0; r < script.records.size(); ++r) {
        TranslatedRecord out;
        out.record = script.records[r];
        Tokens& t = tokens[r];
        const RecordKind kind = out.record.kind;
        if (kind == RecordKind::kStatement || kind == RecordKind::kQuery) {
            t = ToDialect(Tokenize(out.record.sql));
        }
        std::string table;
        Tokens key;
        if (IsCreateTable(t)) {
            TextAsVarchar(t);
            // When a script creates a name again, the later record replaces the earlier one, so an
            // index goes to the latest definition before it.
            tables[t[2].upper] = r;
        } else if (kind == RecordKind::kStatement && IndexAsKey(t, table, key) &&
                   tables.contains(table)) {
            // Set whatever the form, even when no key is added below, so that the second pass does
            // not translate the CREATE INDEX as a statement.
            out.folded = true;
            translation.indexes = true;
            Tokens& create = tokens[tables[table]];
            // The check sees the keys folded so far. With no key declared, a first index on A is
            // left out, a UNIQUE one on B is added, and a later plain one on C is added too
            // because the table then has a key.
            if (form == IndexForm::kUniqueFirstKeys && key.front().Is("DUPLICATE") &&
                !DeclaresKey(create)) {
                out.constructs.push_back(Construct::kDuplicateFirstKey);
            } else if (form != IndexForm::kNone) {
                // The key goes in just before the parenthesis that closes the column list: "(A
                // INTEGER)" becomes "(A INTEGER, DUPLICATE (A))".
                const std::size_t close = ClosingParen(create, 3);
                if (close < create.size()) {
                    key.insert(key.begin(), MakeToken(","));
                    create.insert(create.begin() + static_cast<std::ptrdiff_t>(close), key.begin(),
                                  key.end());
                }
            }
        }
        translation.records.push_back(std::move(out));
    }
    for (std::size_t r = 0; r < tokens.size(); ++r) {
        TranslatedRecord& out = translation.records[r];
        // Records without tokens, such as those that are neither statement nor query, keep their
        // original text.
        if (tokens[r].empty() || out.folded) {
            continue;
        }
        out.record.sql = Untokenize(tokens[r]);
        out.constructs = FindConstructs(tokens[r]);
        out.standard = StandardForm(tokens[r]);
        // A statement that changes rows runs in the standard meaning, so that
        // the rows are those the script expects.
        if (out.record.kind == RecordKind::kStatement && !out.standard.empty()) {
            // Clearing is needed because a moved-from string has no specified value, and a
            // non-empty `standard` would mark a second meaning to a reader of the record.
            out.record.sql = std::move(out.standard);
            out.standard.clear();
        }
    }
    return translation;
}

}  // namespace ks::slt
