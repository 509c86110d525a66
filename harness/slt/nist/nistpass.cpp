// Reading and judging the PASS comments of the NIST modules.
#include "harness/slt/nist/nistpass.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "harness/slt/sqltokens.h"

namespace ks::slt {
namespace {

using sqlshell::Cell;
using sqlshell::Outcome;
using Kind = Token::Kind;

// Reads a PASS comment into a PassCheck and judges a statement's outcome against it. PassReader
// splits the comment into tokens and works through it clause by clause with one cursor, filling
// check_ with row counts, single values, whole rows, included rows and column sets. A clause it
// cannot read makes the whole result empty, so a comment is never half checked. JudgePass then
// goes through the parts of the check in a fixed order, finds columns with ColumnIndex, compares
// cells with Matches, and returns the first failure with its reason.
constexpr std::array<std::string_view, 13> kNumberWords = {
    "ZERO",  "ONE",   "TWO",  "THREE", "FOUR",   "FIVE",  "SIX",
    "SEVEN", "EIGHT", "NINE", "TEN",   "ELEVEN", "TWELVE"};
// The index is the row counted from 0: "SECOND" gives 1.
constexpr std::array<std::string_view, 4> kOrdinals = {"FIRST", "SECOND", "THIRD", "FOURTH"};

bool ToNumber(std::string_view text, double& number) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, number);
    // The whole text must be used up, so "12a" is refused. `number` may have been written even
    // then; use it only when the result is true.
    return ec == std::errc() && ptr == end;
}

class PassReader {
  public:
    // The "?" that ends each comment of a joined one stays as the end of
    // its line, once.
    explicit PassReader(std::string_view text) : t_(Tokenize(text)) {
        Tokens kept;
        for (Token& t : t_) {
            // Drops a "?" at the very start and any that follows another, so one "?" always means
            // one line end to the methods below.
            if (!(t.Is("?") && (kept.empty() || kept.back().Is("?")))) {
                kept.push_back(std::move(t));
            }
        }
        t_ = std::move(kept);
        // With the closing marks gone, At() returning null is the one sign that the comment has
        // ended.
        while (!t_.empty() && (t_.back().Is(".") || t_.back().Is("?"))) {
            t_.pop_back();
        }
    }

    std::optional<PassCheck> Read() {
        Word("IF");
        if (At() == nullptr) {
            return std::nullopt;
        }
        while (At() != nullptr) {
            if (!Clause()) {
                return std::nullopt;
            }
            bool apart = false;
            while (Word("AND") || Symbol(",") || Symbol("?")) {
                apart = true;
            }
            // Clauses need a joint between them. The exceptions are a clause that begins with IN
            // and a further "(10, 20)" list, which may follow directly.
            if (!apart && At() != nullptr && !At()->Is("IN") && !At()->Is("(")) {
                return std::nullopt;
            }
        }
        return check_;
    }

  private:
    const Token* At(std::size_t ahead = 0) const {
        // Null past the end, so callers test the pointer before they look at the token.
        return i_ + ahead < t_.size() ? &t_[i_ + ahead] : nullptr;
    }
    bool Word(std::string_view word) {
        if (At() != nullptr && At()->kind == Kind::kWord && At()->Is(word)) {
            ++i_;
            return true;
        }
        return false;
    }
    bool Symbol(std::string_view symbol) {
        if (At() != nullptr && At()->kind == Kind::kSymbol && At()->Is(symbol)) {
            ++i_;
            return true;
        }
        return false;
    }
    bool Words(std::initializer_list<std::string_view> words) {
        // All or nothing: after a partial match the cursor goes back, so the next phrase can be
        // tried from the same place. Each item may be a word or a symbol, which lets "?" stand for
        // a line end in a phrase.
        const std::size_t start = i_;
        for (std::string_view w : words) {
            if (!Word(w) && !Symbol(w)) {
                i_ = start;
                return false;
            }
        }
        return true;
    }

    // A count: digits or a number word.
    bool Count(long& n) {
        const Token* t = At();
        if (t == nullptr) {
            return false;
        }
        if (t->kind == Kind::kNumber) {
            const auto [ptr, ec] =
                std::from_chars(t->text.data(), t->text.data() + t->text.size(), n);
            // "2.5" stops at the point and is refused as a count, and the cursor stays put.
            if (ec != std::errc() || ptr != t->text.data() + t->text.size()) {
                return false;
            }
            ++i_;
            return true;
        }
        const auto* word = std::find(kNumberWords.begin(), kNumberWords.end(), t->upper);
        if (t->kind == Kind::kWord && word != kNumberWords.end()) {
            // The index in kNumberWords is the number itself: "THREE" stands at 3. Reordering the
            // table would change the counts.
            n = static_cast<long>(word - kNumberWords.begin());
            ++i_;
            return true;
        }
        return false;
    }

    bool Ordinal(int& row) {
        if (Word("LAST")) {
            row = kLastRow;
            return true;
        }
        const Token* t = At();
        if (t == nullptr || t->kind != Kind::kWord) {
            return false;
        }
        const auto* word = std::find(kOrdinals.begin(), kOrdinals.end(), t->upper);
        // `row` keeps the caller's value when no ordinal is found; Clause relies on this.
        if (word == kOrdinals.end()) {
            return false;
        }
        row = static_cast<int>(word - kOrdinals.begin());
        ++i_;
        return true;
    }

    // A value: a string literal, a signed number, NULL or a bare word.
    bool Value(ExpectedValue& value) {
        // Callers reuse one object for several values, so the text of the value before must not
        // remain.
        value = ExpectedValue();
        const std::size_t start = i_;
        std::string sign;
        if (Symbol("-") || Symbol("+")) {
            sign = t_[i_ - 1].text;
        }
        const Token* t = At();
        if (t == nullptr) {
            i_ = start;
            return false;
        }
        if (t->kind == Kind::kNumber && ToNumber(t->text, value.number)) {
            value.kind = ExpectedValue::Kind::kNumber;
            value.number = sign == "-" ? -value.number : value.number;
        } else if (!sign.empty()) {
            // A sign belongs to a number. Before anything else it is given back.
            i_ = start;
            return false;
        } else if (t->kind == Kind::kString) {
            value.kind = ExpectedValue::Kind::kText;
            // The token still has its quotes, so the loop runs from the second character to the
            // last but one.
            for (std::size_t k = 1; k + 1 < t->text.size(); ++k) {
                value.text += t->text[k];
                // Of a doubled quote the second is skipped: 'a''b' gives a'b.
                k += t->text[k] == '\'' ? 1 : 0;
            }
        } else if (t->Is("NULL")) {
            value.kind = ExpectedValue::Kind::kNull;
        } else if (t->kind == Kind::kWord && !IsConnective(*t)) {
            value.kind = ExpectedValue::Kind::kText;
            // A bare word keeps its spelling here, because Matches compares text exactly.
            value.text = t->text;
        } else {
            // No sign was read on this path, so the cursor has not moved.
            return false;
        }
        ++i_;
        return true;
    }

    // Words that join or introduce values. Without this test, "BETWEEN" or "OR" would be read as a
    // bare-word value or as a column name.
    static bool IsConnective(const Token& t) {
        return t.Is("AND") || t.Is("OR") || t.Is("IS") || t.Is("ARE") || t.Is("TO") ||
               t.Is("BETWEEN") || t.Is("EITHER") || t.Is("IN");
    }

    bool Range(ExpectedValues& values) {
        ExpectedValue low;
        ExpectedValue high;
        const std::size_t start = i_;
        // Both ends must be numbers. In "is 5 and COUNT = 3" the second value is the word COUNT,
        // so the cursor goes back, and Expected then takes 5 alone and leaves the AND for Read.
        if (Value(low) && (Word("AND") || Word("TO")) && Value(high) &&
            low.kind == ExpectedValue::Kind::kNumber && high.kind == ExpectedValue::Kind::kNumber) {
            ExpectedValue range;
            range.kind = ExpectedValue::Kind::kRange;
            // The ends are put in order, so "between 31 and 30" gives 30 to 31, as Matches needs.
            range.number = std::min(low.number, high.number);
            range.high = std::max(low.number, high.number);
            values.push_back(range);
            return true;
        }
        i_ = start;
        return false;
    }

    // "= v [OR v | OR is between a and b]", "is NULL", "is either a or b",
    // "is a to b", "is v".
    bool Expected(ExpectedValues& values) {
        if (Symbol("=")) {
            ExpectedValue v;
            if (!Value(v)) {
                return false;
            }
            values.push_back(v);
        } else if (Word("IS")) {
            if (Word("BETWEEN")) {
                return Range(values);
            }
            Word("EITHER");
            // Tried before a single value; otherwise "is 30 to 31" would stop after 30 with "to"
            // left over.
            if (Range(values)) {
                return true;
            }
            ExpectedValue v;
            if (!Value(v)) {
                return false;
            }
            values.push_back(v);
            // The remark is skipped here already, because an OR may follow it.
            if (v.kind == ExpectedValue::Kind::kNull) {
                SkipParenthesis();
            }
        } else {
            return false;
        }
        // The OR may open the next line. If "?" is not followed by OR, Words puts it back and it
        // stays as the line end.
        while (Word("OR") || Words({"?", "OR"})) {
            Word("IS");
            if (Word("BETWEEN")) {
                if (!Range(values)) {
                    return false;
                }
                continue;
            }
            ExpectedValue v;
            if (!Value(v)) {
                return false;
            }
            values.push_back(v);
        }
        SkipParenthesis();
        return true;
    }

    // A remark in parentheses: "(Implementor defined print format)".
    void SkipParenthesis() {
        if (At() != nullptr && At()->Is("(")) {
            // ClosingParen gives the token count when nothing closes, so the sum is capped at the
            // end.
            i_ = std::min(ClosingParen(t_, i_) + 1, t_.size());
        }
    }

    // A column as the comment names it: [sign] name[.name] [( ... )].
    bool Column(std::string& column) {
        const std::size_t start = i_;
        if (Symbol("-") || Symbol("+")) {
            column = t_[i_ - 1].text;
        }
        if (At() == nullptr || At()->kind != Kind::kWord || IsConnective(*At())) {
            i_ = start;
            return false;
        }
        // Appended to the sign, if there was one. Without a sign the caller's text is kept in
        // front, so `column` must come in empty.
        column += t_[i_++].upper;
        while (At(1) != nullptr && At()->Is(".") && At(1)->kind == Kind::kWord) {
            column += "." + t_[i_ + 1].upper;
            i_ += 2;
        }
        if (At() != nullptr && At()->Is("(")) {
            const std::size_t close = ClosingParen(t_, i_);
            if (close == t_.size()) {
                i_ = start;
                return false;
            }
            // The tokens are joined without spaces, so "SUM ( HOURS )" becomes "SUM(HOURS)". The
            // loop leaves the cursor after the ")".
            for (; i_ <= close; ++i_) {
                column += t_[i_].upper;
            }
        }
        // "SUM(HOURS)+10", "GRADE * 1000"
        while (At(1) != nullptr && (At()->Is("+") || At()->Is("-") || At()->Is("*")) &&
               (At(1)->kind == Kind::kNumber ||
                (At(1)->kind == Kind::kWord && !IsConnective(*At(1))))) {
            column += t_[i_].text + t_[i_ + 1].upper;
            i_ += 2;
        }
        return true;
    }

    // Values apart by "," or "and": "'E1', 'E2' and 'E3'".
    bool ValueList(std::vector<ExpectedValue>& values) {
        ExpectedValue v;
        if (!Value(v)) {
            return false;
        }
        values.push_back(v);
        while (true) {
            const std::size_t start = i_;
            if ((Symbol(",") || Word("AND")) && Value(v)) {
                values.push_back(v);
                continue;
            }
            // A separator with no value after it is given back, so the caller still finds it as
            // the joint to the next clause.
            i_ = start;
            return true;
        }
    }

    // "EMPNUMs: a, b", "EMPNUMs are a and b", "EMPNUMs a and b".
    bool Set() {
        const std::size_t start = i_;
        Word("BOTH");
        SetCheck set;
        std::string column;
        if (!Column(column)) {
            i_ = start;
            return false;
        }
        // The plural is a small "s" in the token as written: "EMPNUMs" is a plural, the column
        // "HOURS" is not.
        const bool plural = t_[i_ - 1].text.back() == 's' && t_[i_ - 1].kind == Kind::kWord;
        if (Words({"VALUES", "ARE"}) || Word("VALUES")) {
            set.column = column;
        } else if (plural) {
            // `column` holds the upper form, so "EMPNUMS" loses its last letter and becomes
            // "EMPNUM".
            set.column = column.substr(0, column.size() - 1);
        } else {
            i_ = start;
            return false;
        }
        const bool value_next =
            At() != nullptr && (At()->kind == Kind::kString || At()->kind == Kind::kNumber ||
                                At()->Is("-") || At()->Is("+"));
        // After a plural without ":", "are" or "=", only a literal, a number or a sign may begin
        // the list. A bare word there could be part of another phrase.
        if (plural && !Symbol(":") && !Word("ARE") && !Symbol("=") && !value_next) {
            i_ = start;
            return false;
        }
        if (!ValueList(set.values)) {
            i_ = start;
            return false;
        }
        check_.sets.push_back(std::move(set));
        return true;
    }

    // "(10, 20)" or "'a', 'b', 3": the values of one row.
    bool RowValues(int row) {
        const bool paren = Symbol("(");
        RowCheck rc;
        rc.row = row;
        while (true) {
            ExpectedValue v;
            if (!Value(v)) {
                return false;
            }
            // Each position holds a list of allowed values; here it has one member. Table can put
            // a range there instead.
            rc.values.push_back({v});
            if (!Symbol(",") && !Word("AND")) {
                break;
            }
        }
        if (paren && !Symbol(")")) {
            return false;
        }
        check_.row_values.push_back(std::move(rc));
        return true;
    }

    // "N rows [are] selected ..."
    bool RowCount() {
        const std::size_t start = i_;
        long n = 0;
        if (!Count(n)) {
            return false;
        }
        Word("DISTINCT");
        if (!Word("ROW") && !Word("ROWS")) {
            // The number did not count rows, so it is given back for the other clauses.
            i_ = start;
            return false;
        }
        // "3 rows with values 'a', 1" asks that each row of the result hold these same values.
        if (Words({"WITH", "VALUES"})) {
            check_.rows = n;
            return RowValues(kEveryRow);
        }
        // The verb may stand without "is" or "are", so the result is not looked at.
        Word("IS") || Word("ARE");
        if (!(Word("SELECTED") || Word("INSERTED") || Word("UPDATED") || Word("DELETED") ||
              Word("RETURNED"))) {
            i_ = start;
            return false;
        }
        check_.rows = n;
        // The tuples that follow the ":" are read by Clause, which gives them to rows 0, 1, 2 and
        // so on through tuple_row_.
        if (Words({"IN", "ORDER", "WITH", "VALUES"})) {
            return Symbol(":") || At() == nullptr;
        }
        // A table: a line of column names, then a line of values a row.
        if (Words({"IN", "THE", "FOLLOWING", "ORDER", "?"}) ||
            Words({"WITH", "THE", "FOLLOWING", "ORDER", "?"})) {
            return Table(0);
        }
        long row = 0;
        // Rows are numbered from 1 in the comment and from 0 in the check: "with row #4 as
        // follows" starts the table at row 3.
        if (Words({"WITH", "ROW", "#"}) && Count(row) && row >= 1 &&
            Words({"AS", "FOLLOWS", "?"})) {
            return Table(static_cast<int>(row - 1));
        }
        if (Words({"IN", "ANY", "ORDER"})) {
            Symbol(":");
        }
        const bool with_values = Words({"WITH", "VALUES"});
        // The five tokens of "(in any order)". Nothing is recorded, since the sets and included
        // rows read after it are compared without order.
        if (At(4) != nullptr && At()->Is("(") && At(1)->Is("IN") && At(2)->Is("ANY") &&
            At(3)->Is("ORDER") && At(4)->Is(")")) {
            i_ += 5;
        }
        if (with_values) {
            // "with values (in any order):" and a line a row
            return Symbol(":") && Symbol("?") && IncludedRows();
        }
        if (Symbol(":") || Word("WITH")) {
            Symbol("?");
            Word("WITH");
            // After the ":" comes a column set, the word "values" with its tuples left to Clause,
            // or nothing.
            return Set() || Words({"VALUES"}) || At() == nullptr;
        }
        return true;
    }

    // After its head line: the column names, then the rows from `first` on,
    // each line a row of as many values ("30 to 31" a range).
    bool Table(int first) {
        std::size_t columns = 0;
        std::string name;
        // Only the number of column names is kept. The values are compared by position, so the
        // names need not be those of the result.
        while (At() != nullptr && !At()->Is("?")) {
            if (At()->kind == Kind::kString) {
                ++i_;
            } else if (!Column(name)) {
                return false;
            }
            // Column appends to what it is given, so the name must be emptied before the next one.
            name.clear();
            ++columns;
        }
        int row = first;
        while (Symbol("?")) {
            RowCheck rc;
            rc.row = row++;
            while (At() != nullptr && !At()->Is("?")) {
                ExpectedValues values;
                ExpectedValue v;
                // The range comes first, so "30 to 31" fills one column and not two. The comma
                // expression is there because push_back gives no value to test.
                if (!Range(values) && !(Value(v) && (values.push_back(v), true))) {
                    return false;
                }
                rc.values.push_back(std::move(values));
            }
            // A line with too many or too few values means the table was misread, so the comment
            // is refused.
            if (rc.values.size() != columns) {
                return false;
            }
            check_.row_values.push_back(std::move(rc));
        }
        // At least one column and one row are needed, and nothing may follow the last line.
        return columns > 0 && row > first && At() == nullptr;
    }

    // "Including the following four rows? A = 1 and B = 2? ...": each line
    // a row the result holds.
    bool Including() {
        long n = 0;
        if (!Words({"INCLUDING", "THE", "FOLLOWING"}) || !Count(n) || !Word("ROWS") ||
            !Symbol("?")) {
            return false;
        }
        // The number announced in the head line must agree with the lines read.
        return IncludedRows() && static_cast<long>(check_.includes.size()) == n;
    }

    // The lines of rows the result holds, to the end.
    bool IncludedRows() {
        while (At() != nullptr) {
            std::vector<ValueCheck> row;
            // One line gives one row: "A = 1 and B = 2" is two checks that the same result row
            // must meet.
            do {
                ValueCheck vc;
                if (!Column(vc.column) || !Expected(vc.values)) {
                    return false;
                }
                row.push_back(std::move(vc));
            } while (Word("AND") || Symbol(","));
            check_.includes.push_back(std::move(row));
            if (!Symbol("?") && At() != nullptr) {
                return false;
            }
        }
        return !check_.includes.empty();
    }

    // Tries the fixed phrases before the general "column = value" form. The order matters: a word
    // such as ERROR or ANSWER would otherwise be taken as a column name.
    bool Clause() {
        if (RowCount() || Including()) {
            return true;
        }
        if (Word("ERROR") || Words({"SQLCODE", "<", "0"})) {
            check_.error = true;
            i_ = t_.size();  // the rest says why
            return true;
        }
        if (Word("SQLCODE")) {
            double code = 0;
            if (!Symbol("=") || At() == nullptr || !ToNumber(At()->text, code)) {
                return false;
            }
            ++i_;
            // SQLCODE 100 is SQL's code for "no data".
            check_.no_data = check_.no_data || code == 100;
            if (Word("OR")) {
                return Words({"NO", "DATA"});
            }
            return code == 100 || code == 0;
        }
        if (Words({"NO", "DATA"}) || Words({"END", "OF", "DATA"})) {
            // After a stated row count, "end of data" only says that the rows stop there, so it
            // must not ask for an empty result.
            check_.no_data = check_.no_data || !check_.rows;
            return true;
        }
        if (Words({"VALUES", "ARE"})) {
            return RowValues(row_);
        }
        if (Words({"ANSWER", "IS"})) {
            // The clause names no column, so the value is found through ColumnIndex's fallback to
            // the only column of a result.
            ValueCheck vc;
            vc.row = row_;
            ExpectedValue v;
            if (!Value(v)) {
                return false;
            }
            ExpectedValue delta;
            if (Symbol("(") && Words({"PLUS", "OR", "MINUS"}) && Value(delta) && Symbol(")") &&
                v.kind == ExpectedValue::Kind::kNumber &&
                delta.kind == ExpectedValue::Kind::kNumber) {
                v.kind = ExpectedValue::Kind::kRange;
                // The upper end is worked out first, because the next line changes v.number. "10
                // (plus or minus 0.5)" becomes 9.5 to 10.5. fabs keeps the ends in order if the
                // margin is written with a minus sign.
                v.high = v.number + std::fabs(delta.number);
                v.number -= std::fabs(delta.number);
            }
            vc.values.push_back(v);
            check_.values.push_back(std::move(vc));
            return true;
        }
        if (At() != nullptr && At()->Is("(")) {
            // Each tuple belongs to the next row, so the first goes to row 0 and the second to row
            // 1.
            return RowValues(tuple_row_++);  // the rows of "in order with values:"
        }
        if (Words({"FOR", "ROW"})) {
            long n = 0;
            if (!Symbol("#") || !Count(n) || n < 1) {
                return false;
            }
            // Remembered, so the clauses after "for row #2" are checked against row 1 until
            // another row is named.
            row_ = static_cast<int>(n - 1);
            Symbol(",");
        }
        Word("IN");
        Word("EACH");
        int row = row_;
        const std::size_t before = i_;
        if (Ordinal(row) && row >= 0 && (Word("COLUMN") || Word("VALUE"))) {
            // "first column is value 'USER'", "second value always = 10": that
            // column of every row
            ValueCheck vc;
            // The ordinal counts columns here: "second" is 1 from Ordinal and becomes "#2", which
            // ColumnIndex turns back into index 1.
            vc.column = "#" + std::to_string(row + 1);
            Word("IS");
            Word("VALUE");
            Word("ALWAYS");
            ExpectedValue v;
            if (Expected(vc.values) || (Value(v) && (vc.values.push_back(v), true))) {
                check_.values.push_back(std::move(vc));
                return true;
            }
            return false;
        }
        // The ordinal did not count columns, so it is read again, now as a row.
        i_ = before;
        row = row_;
        if (Ordinal(row)) {
            // Kept for the later clauses: in "first row A = 1 and B = 2" both values are looked up
            // in row 0.
            row_ = row;
            if (Word("ROW")) {
                Symbol(":");
                if (Word("IS") || Words({"HAS", "VALUES"})) {
                    return RowValues(row);
                }
            }
        }
        // Tried before a single value, since Column would accept the plural "EMPNUMs" as a name.
        // Set puts the cursor back when it fails.
        if (Set()) {
            return true;
        }
        ValueCheck vc;
        vc.row = row;
        if (!Column(vc.column) || !Expected(vc.values)) {
            return false;
        }
        check_.values.push_back(std::move(vc));
        return true;
    }

    Tokens t_;
    std::size_t i_ = 0;
    int row_ = kEveryRow;  // the row later clauses of the line speak of
    int tuple_row_ = 0;    // the next row a "(a, b)" list gives
    // Filled while reading; handed out by Read only when the whole comment was understood.
    PassCheck check_;
};

// ---- judging ----

std::string Normal(std::string_view name) {
    std::string out;
    for (char c : name) {
        // Only the comment's name is brought into this form. The result's column names are
        // compared as they are, so they must come in upper case and without spaces.
        if (c != ' ') {
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

// The name without qualifiers: "SUM(STAFF1.GRADE)" as "SUM(GRADE)".
std::string Unqualified(std::string_view name) {
    std::string out;
    std::size_t word = 0;
    for (char c : name) {
        if (c == '.') {
            // `word` is where the current word starts in `out`, so the qualifier is cut off again.
            // In "SUM(STAFF1.GRADE)" it is 4 after the "(", the text shrinks back to "SUM(", and
            // GRADE is added.
            out.resize(word);
            continue;
        }
        const bool part = std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
        if (!part) {
            word = out.size() + 1;
        } else if (out.empty() || !(std::isalnum(static_cast<unsigned char>(out.back())) != 0 ||
                                    out.back() == '_')) {
            word = out.size();
        }
        out += c;
    }
    return out;
}

// The result column the comment means, or -1.
int ColumnIndex(std::string_view name, const std::vector<std::string>& columns, int count) {
    const std::string want = Normal(name);
    if (want.starts_with("#")) {
        // a column by its position, from 1
        int position = 0;
        const auto [end, ec] =
            std::from_chars(want.data() + 1, want.data() + want.size(), position);
        // "#2" gives 1 and "#0" gives -1. The upper bound is not tested here, so callers compare
        // the index with the column count.
        return ec == std::errc() && end == want.data() + want.size() ? position - 1 : -1;
    }
    // A comment may say just "count"; the first column that begins with "COUNT(" is meant.
    if (want == "COUNT") {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].starts_with("COUNT(")) {
                return static_cast<int>(i);
            }
        }
    }
    // Exact names go first. Only then are qualifiers ignored, where A.X and B.X look alike and the
    // first one wins.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] == want) {
            return static_cast<int>(i);
        }
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (Unqualified(columns[i]) == Unqualified(want)) {
            return static_cast<int>(i);
        }
    }
    // With a single column there is no doubt which is meant, whatever the comment calls it.
    // Passing -1 as the count turns this fallback off.
    return count == 1 ? 0 : -1;
}

std::string CellText(const Cell& cell) {
    switch (cell.kind) {
        case Cell::Kind::kNull:
            return "NULL";
        case Cell::Kind::kInteger:
            return std::to_string(cell.integer);
        case Cell::Kind::kReal: {
            char buffer[64];
            // to_chars gives the shortest text that reads back as the same number, so 3.0 is shown
            // as "3".
            const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, cell.real);
            return ec == std::errc() ? std::string(buffer, end) : "?";
        }
        case Cell::Kind::kText:
            return "'" + cell.text + "'";
        case Cell::Kind::kUndefined:
            break;
    }
    return "undefined";
}

bool CellNumber(const Cell& cell, double& number) {
    if (cell.kind == Cell::Kind::kInteger) {
        number = static_cast<double>(cell.integer);
        return true;
    }
    if (cell.kind == Cell::Kind::kReal) {
        number = cell.real;
        return true;
    }
    if (cell.kind == Cell::Kind::kText) {
        std::string_view text = cell.text;
        // from_chars accepts neither leading blanks nor a "+", so both are removed: "  +12" gives
        // 12. Blanks after the digits still make the text no number.
        while (!text.empty() && text.front() == ' ') {
            text.remove_prefix(1);
        }
        if (!text.empty() && text.front() == '+') {
            text.remove_prefix(1);
        }
        return ToNumber(text, number);
    }
    return false;
}

bool Matches(const Cell& cell, const ExpectedValue& want) {
    double number = 0;
    switch (want.kind) {
        case ExpectedValue::Kind::kNull:
            return cell.kind == Cell::Kind::kNull;
        case ExpectedValue::Kind::kText: {
            if (cell.kind != Cell::Kind::kText) {
                return false;
            }
            std::string_view text = want.text;
            // Trailing blanks are taken from the expected text only; the cell is compared as it
            // stands.
            while (!text.empty() && text.back() == ' ') {
                text.remove_suffix(1);
            }
            return cell.text == text;
        }
        case ExpectedValue::Kind::kNumber:
            // The tolerance grows with the expected number but is at least 1e-9: for 1000 it is
            // 1e-6, for 0 it is 1e-9. NULL is not a number and never matches.
            return CellNumber(cell, number) &&
                   std::fabs(number - want.number) <= 1e-9 * std::max(1.0, std::fabs(want.number));
        case ExpectedValue::Kind::kRange:
            // Both ends belong to the range, and no tolerance is added.
            return CellNumber(cell, number) && number >= want.number && number <= want.high;
    }
    return false;
}

bool MatchesAny(const Cell& cell, const ExpectedValues& values) {
    // The alternatives of an OR: one match is enough, and an empty list matches nothing.
    return std::any_of(values.begin(), values.end(),
                       [&](const ExpectedValue& v) { return Matches(cell, v); });
}

std::string ValueText(const ExpectedValue& v) {
    switch (v.kind) {
        case ExpectedValue::Kind::kNull:
            return "NULL";
        case ExpectedValue::Kind::kText:
            return "'" + v.text + "'";
        case ExpectedValue::Kind::kNumber:
            // Wrapped in a cell so that expected and actual numbers look alike in a message.
            return CellText(Cell{Cell::Kind::kReal, 0, v.number, {}});
        case ExpectedValue::Kind::kRange:
            return CellText(Cell{Cell::Kind::kReal, 0, v.number, {}}) + " to " +
                   CellText(Cell{Cell::Kind::kReal, 0, v.high, {}});
    }
    return "";
}

// The rows a check speaks of.
std::vector<const sqlshell::Row*> Picked(const Outcome& outcome, int row) {
    // The pointers lead into `outcome`, so they hold only as long as its rows do. A row that does
    // not exist gives an empty list, which JudgePass treats as a failure.
    std::vector<const sqlshell::Row*> rows;
    const auto count = static_cast<int>(outcome.rows.size());
    if (row == kEveryRow) {
        for (const sqlshell::Row& r : outcome.rows) {
            rows.push_back(&r);
        }
    } else if (row == kLastRow && count > 0) {
        rows.push_back(&outcome.rows.back());
    } else if (row >= 0 && row < count) {
        rows.push_back(&outcome.rows[static_cast<std::size_t>(row)]);
    }
    return rows;
}

// The sum of a column over the rows (NULLs left out), as a real.
Cell Sum(const Outcome& outcome, std::size_t column) {
    Cell sum{Cell::Kind::kReal, 0, 0, {}};
    for (const sqlshell::Row& row : outcome.rows) {
        double number = 0;
        // Text that reads as a number is added too; other cells are left out. Without any number
        // the sum is 0.
        if (CellNumber(row[column], number)) {
            sum.real += number;
        }
    }
    return sum;
}

std::string RowText(const sqlshell::Row& row) {
    std::string text = "(";
    for (const Cell& cell : row) {
        text += (text.size() > 1 ? ", " : "") + CellText(cell);
    }
    return text + ")";
}

}  // namespace

std::optional<PassCheck> ReadPass(std::string_view text) {
    return PassReader(text).Read();
}

// Judges in the order error, row count, single values, whole rows, included rows, sets, and stops
// at the first mismatch. A column that cannot be found gives its own kind of verdict, so a comment
// that was misread can be told from a wrong result.
PassVerdict JudgePass(const PassCheck& check, const Outcome& outcome,
                      const std::vector<std::string>& columns) {
    const PassVerdict passed;
    const auto failed = [](std::string why) {
        return PassVerdict{PassVerdict::Kind::kFailed, std::move(why)};
    };
    const auto unknown = [](const std::string& column) {
        return PassVerdict{PassVerdict::Kind::kUnknownColumn, "no result column " + column};
    };
    std::string why;
    if (outcome.error) {
        // An expected error passes with any state or message, as the check holds no more than the
        // fact.
        if (check.error) {
            return passed;
        }
        why = "error:";
        for (const sqlshell::Message& m : outcome.messages) {
            why += " " + m.state + " " + m.text;
        }
        return failed(why);
    }
    if (check.error) {
        return failed("no error");
    }
    // A result with rows is counted by the rows fetched, another statement by the rows it changed.
    const long got = outcome.has_rows ? static_cast<long>(outcome.rows.size()) : outcome.rowcount;
    // "No data" means zero rows unless a count was given. With neither, the number of rows is not
    // judged.
    const std::optional<long> want = check.rows ? check.rows : (check.no_data ? 0 : check.rows);
    if (want && *want != got) {
        return failed(std::to_string(got) + " rows, not " + std::to_string(*want));
    }
    const int count = outcome.columns;
    for (const ValueCheck& vc : check.values) {
        // Looked up without the single-column fallback. Otherwise "SUM(GRADE)" would match a lone
        // column GRADE, and its cells would be compared one by one instead of summed.
        int column = ColumnIndex(vc.column, columns, -1);
        if (column < 0 && vc.row == kEveryRow && vc.column.starts_with("SUM(") &&
            vc.column.ends_with(")")) {
            // Takes the text between the parentheses: "SUM(GRADE)" has 10 characters, so 5 from
            // index 4 are GRADE.
            const int summed =
                ColumnIndex(vc.column.substr(4, vc.column.size() - 5), columns, count);
            if (summed >= 0 && summed < count) {
                const Cell sum = Sum(outcome, static_cast<std::size_t>(summed));
                if (!MatchesAny(sum, vc.values)) {
                    return failed(vc.column + " is " + CellText(sum) + ", not " +
                                  ValueText(vc.values[0]));
                }
                continue;
            }
        }
        // Looked up again with the fallback, now that no sum could be formed.
        column = ColumnIndex(vc.column, columns, count);
        if (column < 0 || column >= count) {
            return unknown(vc.column);
        }
        const auto rows = Picked(outcome, vc.row);
        // A value check must not pass just because there was no row to look at.
        if (rows.empty()) {
            return failed("no row for " + vc.column);
        }
        for (const sqlshell::Row* row : rows) {
            const Cell& cell = (*row)[static_cast<std::size_t>(column)];
            if (!MatchesAny(cell, vc.values)) {
                return failed(vc.column + " is " + CellText(cell) + ", not " +
                              ValueText(vc.values[0]));
            }
        }
    }
    for (const RowCheck& rc : check.row_values) {
        const auto rows = Picked(outcome, rc.row);
        if (rows.empty()) {
            return failed("no such row");
        }
        for (const sqlshell::Row* row : rows) {
            // The widths are compared first, since the loop uses one index for both lists.
            bool same = row->size() == rc.values.size();
            for (std::size_t i = 0; same && i < row->size(); ++i) {
                same = MatchesAny((*row)[i], rc.values[i]);
            }
            if (!same) {
                return failed("row " + RowText(*row));
            }
        }
    }
    // Marks result rows already matched, so two equal lines in the comment need two rows in the
    // result.
    std::vector<bool> taken(outcome.rows.size(), false);
    for (const std::vector<ValueCheck>& row : check.includes) {
        bool found = false;
        for (std::size_t r = 0; r < outcome.rows.size() && !found; ++r) {
            bool all = !taken[r];
            for (std::size_t k = 0; all && k < row.size(); ++k) {
                const int column = ColumnIndex(row[k].column, columns, count);
                if (column < 0 || column >= count) {
                    return unknown(row[k].column);
                }
                all = MatchesAny(outcome.rows[r][static_cast<std::size_t>(column)], row[k].values);
            }
            // The first free row that fits is taken and not given back, even if a later line could
            // have used it.
            taken[r] = found = all;
        }
        if (!found) {
            return failed("no row with " + row[0].column + " " + ValueText(row[0].values[0]) +
                          (row.size() > 1 ? " and the rest" : ""));
        }
    }
    for (const SetCheck& set : check.sets) {
        const int column = ColumnIndex(set.column, columns, count);
        if (column < 0 || column >= count) {
            return unknown(set.column);
        }
        std::vector<const Cell*> cells;
        for (const sqlshell::Row& row : outcome.rows) {
            cells.push_back(&row[static_cast<std::size_t>(column)]);
        }
        // Each expected value matches its own cell; with more expected values
        // than rows, every row matches one of them.
        std::vector<bool> used(cells.size(), false);
        for (const ExpectedValue& v : set.values) {
            bool found = false;
            for (std::size_t i = 0; i < cells.size() && !found; ++i) {
                if (!used[i] && Matches(*cells[i], v)) {
                    used[i] = found = true;
                }
            }
            // A missing value counts only when there were enough rows to hold all the values.
            if (!found && set.values.size() <= cells.size()) {
                return failed(set.column + " has no " + ValueText(v));
            }
        }
        // With 'E1', 'E2' and 'E3' expected and two rows, E1 and E3 pass, as both cells were used.
        // E1 and E9 fail, because E9 matched nothing.
        if (set.values.size() > cells.size() &&
            std::find(used.begin(), used.end(), false) != used.end()) {
            return failed(set.column + " has another value");
        }
    }
    return passed;
}

}  // namespace ks::slt
