// Translating the NIST modules' statements into the dialect.
#include "harness/slt/nist/nisttranslate.h"

#include "harness/slt/dialectform.h"

namespace ks::slt {
namespace {

using Kind = Token::Kind;

// Rewrites NIST statements as token lists and turns the tokens back into text. TranslateNist sets
// aside what has no form in the dialect, resolves schema names, then sends a CREATE TABLE through
// CreateTableForm and other statements through ToDialect. CreatedColumns reads the columns from a
// translated CREATE TABLE, and ResultColumnNames uses such column lists, keyed by table, to spread
// a "*". Insert and Erase change the vector in place, so a loop that edits while it walks has to
// correct its index.
void Insert(Tokens& t, std::size_t at, std::initializer_list<std::string_view> words) {
    Tokens add;
    for (std::string_view w : words) {
        add.push_back(MakeToken(w));
    }
    t.insert(t.begin() + static_cast<std::ptrdiff_t>(at), add.begin(), add.end());
}

// Removes the tokens from `from` up to but not including `to`. `to` is cut to the size, so callers
// may compute an end past the last token; `from` has to lie within the vector.
void Erase(Tokens& t, std::size_t from, std::size_t to) {
    t.erase(t.begin() + static_cast<std::ptrdiff_t>(from),
            t.begin() + static_cast<std::ptrdiff_t>(std::min(to, t.size())));
}

// The index after a column element that opens at `i` with a word: up to the
// next "," or ")" at its depth.
std::size_t ElementEnd(const Tokens& t, std::size_t i) {
    // A parenthesized group is stepped over as one, so the comma in "DECIMAL(5,2)" does not end
    // the element. When neither "," nor ")" follows, the result is the size of the list.
    while (i < t.size() && !t[i].Is(",") && !t[i].Is(")")) {
        i = t[i].Is("(") ? ClosingParen(t, i) + 1 : i + 1;
    }
    return i;
}

// The column types and elements of a CREATE TABLE in the dialect's form.
void CreateTableForm(Tokens& t) {
    // Tokens 0 to 2 are CREATE, TABLE and the name, so the elements start at the "(" at 3. The
    // size is read anew on each round because the branches insert and erase.
    for (std::size_t i = 3; i < t.size(); ++i) {
        const bool open = i + 1 < t.size() && t[i + 1].Is("(");
        if (t[i].kind != Kind::kWord) {
            continue;
        }
        if (t[i].Is("CHARACTER") || t[i].Is("CHAR")) {
            t[i] = MakeToken("CHAR");
            if (!open) {
                // A CHAR without a length holds one character in standard SQL, and here that
                // length is written out.
                Insert(t, i + 1, {"(", "1", ")"});
            }
        } else if (t[i].Is("INT")) {
            t[i] = MakeToken("INTEGER");
        } else if (t[i].Is("DEC") || t[i].Is("DECIMAL") || t[i].Is("NUMERIC")) {
            // The old word is tested before the assignment replaces it, so NUMERIC stays NUMERIC
            // while DEC and DECIMAL both become DECIMAL.
            t[i] = MakeToken(t[i].Is("NUMERIC") ? "NUMERIC" : "DECIMAL");
            if (!open) {
                Insert(t, i + 1, {"(", std::to_string(kNistDefaultPrecision), ",", "0", ")"});
            } else if (i + 3 < t.size() && t[i + 3].Is(")")) {
                // With one argument the ")" stands three tokens on: "DECIMAL ( 5 )" becomes
                // "DECIMAL ( 5 , 0 )". With two arguments a "," stands there and the type is left
                // as it is.
                Insert(t, i + 3, {",", "0"});
            }
        } else if (t[i].Is("FLOAT") && open) {
            // FLOAT(p): single precision up to 24 bits.
            const std::size_t close = ClosingParen(t, i + 1);
            // Only a single argument of at most two characters can be REAL, which also bounds what
            // std::stoi has to read. FLOAT(24) becomes REAL and FLOAT(25) becomes DOUBLE.
            const bool single =
                close == i + 3 && t[i + 2].text.size() < 3 && std::stoi("0" + t[i + 2].text) <= 24;
            t[i] = MakeToken(single ? "REAL" : "DOUBLE");
            Erase(t, i + 1, close + 1);
        } else if (t[i].Is("DEFAULT")) {
            std::size_t end = i + 1;
            // A signed default is three tokens, "DEFAULT - 1", so the end moves one further to
            // take the number along with its sign.
            end += end < t.size() && (t[end].Is("-") || t[end].Is("+")) ? 1 : 0;
            Erase(t, i, end + 1);
            // The token after the erased ones now stands at `i`; stepping back lets the loop's ++i
            // land on it. The other erasing branches below need the same step, or they would miss
            // a clause that follows directly.
            --i;
        } else if (t[i].Is("CHECK") && open) {
            Erase(t, i, ClosingParen(t, i + 1) + 1);
            --i;
        } else if (t[i].Is("REFERENCES")) {
            // Starts behind the referenced table's name. Each "." adds two tokens, and a column
            // list in parentheses is taken as well, so the whole clause goes.
            std::size_t end = i + 2;
            while (end + 1 < t.size() && t[end].Is(".")) {
                end += 2;  // a qualified name: SUN.PROJ_P
            }
            if (end < t.size() && t[end].Is("(")) {
                end = ClosingParen(t, end) + 1;
            }
            Erase(t, i, end);
            --i;
        } else if (t[i].Is("CONSTRAINT") && i + 1 < t.size()) {
            // Only the word and the constraint's name go. What it names, such as CHECK or FOREIGN
            // KEY, now stands at `i` and is handled on the next round.
            Erase(t, i, i + 2);
            --i;
        } else if (t[i].Is("FOREIGN")) {
            // Erases up to the element's end but keeps the "," there, which can leave an empty
            // element for the loop below to close up.
            Erase(t, i, ElementEnd(t, i));
            --i;
        }
    }
    // Elements left empty: "( , " and ", , " and ", )".
    for (std::size_t i = 3; i + 1 < t.size(); ++i) {
        // Dropping the first comma and looking at the same place again also clears longer runs: ",
        // , )" becomes ", )" and then ")".
        if (t[i].Is(",") && (t[i + 1].Is(",") || t[i + 1].Is(")"))) {
            Erase(t, i, i + 1);
            --i;
        }
    }
}

// The entries of the FROM list that opens after `from`: each table and the
// name it is known by.
std::vector<std::pair<std::string, std::string>> FromEntries(const Tokens& t, std::size_t from) {
    // The list ends at a clause keyword or at anything that is not a word, including a parenthesis
    // or a comma. The size test comes first, so an index past the end is allowed, as when the
    // query has no FROM.
    const auto ends = [&](std::size_t i) {
        return i >= t.size() || t[i].kind != Kind::kWord || t[i].Is("WHERE") || t[i].Is("GROUP") ||
               t[i].Is("ORDER") || t[i].Is("HAVING") || t[i].Is("UNION");
    };
    std::vector<std::pair<std::string, std::string>> entries;
    std::size_t i = from + 1;
    while (!ends(i)) {
        const std::string name = t[i].upper;
        std::string alias = name;
        // A word that does not end the list is the table's alias. "STAFF S, WORKS" gives (STAFF,
        // S) and (WORKS, WORKS).
        if (!ends(i + 1)) {
            alias = t[++i].upper;
        }
        entries.emplace_back(name, alias);
        if (i + 1 >= t.size() || !t[i + 1].Is(",")) {
            break;
        }
        i += 2;
    }
    return entries;
}

}  // namespace

// Schema names are resolved before the statement is split by kind, so `target` and the CREATE
// TABLE rewriting see table names that are already renamed. A skipped statement or a view returns
// with `sql` and `tokens` empty.
NistSql TranslateNist(std::string_view sql, const NistNames& names) {
    NistSql out;
    Tokens t = Tokenize(sql);
    if (t.empty()) {
        out.action = NistSql::Action::kSkip;
        return out;
    }
    out.word = t[0].upper;
    const bool create = t[0].Is("CREATE") && t.size() > 1;
    if (t[0].Is("COMMIT") || t[0].Is("ROLLBACK") || t[0].Is("GRANT") || t[0].Is("REVOKE") ||
        (create && t[1].Is("SCHEMA"))) {
        out.action = NistSql::Action::kSkip;
        return out;
    }
    for (std::size_t i = 0; i < t.size(); ++i) {
        // A word behind a "." is the second part of a name, as CITY in "STAFF.CITY", and is not
        // looked up as a table.
        if (t[i].kind != Kind::kWord || (i > 0 && t[i - 1].Is("."))) {
            continue;
        }
        std::string schema = names.authorization;
        if (i + 2 < t.size() && names.qualifiers.contains(t[i].upper) && t[i + 1].Is(".") &&
            t[i + 2].kind == Kind::kWord) {
            // After the erase the table's own name stands at `i`, so the lookup below covers
            // qualified and unqualified names alike. A known schema counts as a qualifier only
            // when "." and a word follow it.
            schema = t[i].upper;
            Erase(t, i, i + 2);
        }
        // The key joins schema and table: "CUGINI.VTABLE" is found as such, and a bare VTABLE is
        // found the same way when the authorization is CUGINI.
        const auto renamed = names.renamed.find(schema + "." + t[i].upper);
        if (renamed != names.renamed.end()) {
            t[i] = MakeToken(renamed->second);
        }
    }
    for (Token& token : t) {
        if (token.Is("SOME") && token.kind == Kind::kWord) {
            token = MakeToken("ANY");
        }
    }
    if (create && t[1].Is("VIEW")) {
        out.action = NistSql::Action::kView;
        out.target = t.size() > 2 ? t[2].upper : "";
        return out;
    }
    if (create && t[1].Is("TABLE") && t.size() > 2) {
        CreateTableForm(t);
        out.target = t[2].upper;
    } else {
        t = ToDialect(std::move(t));
        // The table follows INTO or FROM in an INSERT or DELETE, at index 2, but comes directly
        // after UPDATE, at index 1.
        const std::size_t at = t[0].Is("INSERT") || t[0].Is("DELETE") ? 2 : 1;
        if ((t[0].Is("INSERT") || t[0].Is("DELETE") || t[0].Is("UPDATE")) && at < t.size()) {
            out.target = t[at].upper;
        }
    }
    // The text has to be written before the tokens are moved into the result.
    out.sql = Untokenize(t);
    out.tokens = std::move(t);
    return out;
}

std::vector<std::string> CreatedColumns(const Tokens& t) {
    std::vector<std::string> columns;
    if (t.size() < 4 || !t[3].Is("(")) {
        return columns;
    }
    const std::size_t close = ClosingParen(t, 3);
    // Looks at the first token of each element, then jumps past the comma that ends it. "(A
    // CHAR(1), UNIQUE (A), B INTEGER)" gives A and B, as an element that opens with a key word is
    // no column.
    for (std::size_t i = 4; i < close; i = ElementEnd(t, i) + 1) {
        if (t[i].kind == Kind::kWord && !t[i].Is("UNIQUE") && !t[i].Is("PRIMARY") &&
            !t[i].Is("DUPLICATE")) {
            columns.push_back(t[i].upper);
        }
    }
    return columns;
}

std::vector<std::string> ResultColumnNames(
    const Tokens& t, const std::map<std::string, std::vector<std::string>, std::less<>>& tables) {
    std::vector<std::string> names;
    if (t.empty() || !t[0].Is("SELECT")) {
        return names;
    }
    std::size_t i = 1;
    if (i < t.size() && (t[i].Is("DISTINCT") || t[i].Is("ALL"))) {
        ++i;
    }
    std::size_t from = i;
    int depth = 0;
    // Only a FROM outside parentheses counts, so a subquery in the select list does not cut it
    // short. Without one, `from` ends at the size.
    for (; from < t.size() && !(depth == 0 && t[from].Is("FROM")); ++from) {
        depth += t[from].Is("(") ? 1 : t[from].Is(")") ? -1 : 0;
    }
    const auto entries = FromEntries(t, from);
    // An empty alias stands for a plain "*" and takes every entry in FROM order. A table missing
    // from `tables` adds no names.
    const auto spread = [&](std::string_view alias) {
        for (const auto& [table, name] : entries) {
            const auto found = tables.find(table);
            if ((alias.empty() || alias == name) && found != tables.end()) {
                names.insert(names.end(), found->second.begin(), found->second.end());
            }
        }
    };
    std::string item;
    depth = 0;
    // Runs up to and including `from`, because the last item has no comma behind it and is closed
    // there. Commas inside parentheses stay part of their item.
    for (std::size_t k = i; k <= from && k <= t.size(); ++k) {
        const bool end = k == from || k == t.size() || (depth == 0 && t[k].Is(","));
        if (end) {
            // The whole item is compared, so "COUNT(*)" is kept as a name and not spread.
            if (item == "*") {
                spread("");
            } else if (item.size() > 2 && item.ends_with(".*")) {
                spread(item.substr(0, item.size() - 2));
            } else {
                names.push_back(item);
            }
            item.clear();
            if (k >= from) {
                break;
            }
            continue;
        }
        depth += t[k].Is("(") ? 1 : t[k].Is(")") ? -1 : 0;
        item += t[k].upper;
    }
    return names;
}

}  // namespace ks::slt
