/*
 * Compares the outcomes of one statement from two sides and says in a few words how they differ.
 * Difference checks errors, then row counts, then the rows as a sorted multiset, and last the
 * order of the sorted columns; an empty string means agreement. Numbers are compared by value, so
 * an integer and a real can match. Listing writes an outcome out for a reader with the same row
 * text that serves as the sort key.
 */
#include "tests/difftest/resultcompare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ks::difftest {
namespace {

using sqlshell::Cell;
using sqlshell::Outcome;
using sqlshell::Row;

bool Numeric(const Cell& cell) {
    return cell.kind == Cell::Kind::kInteger || cell.kind == Cell::Kind::kReal;
}

double NumberOf(const Cell& cell) {
    return cell.kind == Cell::Kind::kInteger ? static_cast<double>(cell.integer) : cell.real;
}

std::string CellText(const Cell& cell) {
    switch (cell.kind) {
        case Cell::Kind::kNull:
            return "NULL";
        case Cell::Kind::kUndefined:
            return "UNDEFINED";
        case Cell::Kind::kText:
            return "'" + cell.text + "'";
        default: {
            char text[40];
            // Twelve significant digits hide small rounding differences: 0.1 + 0.2 and 0.3 both
            // give "0.3", and integer 3 and real 3.0 both give "3".
            std::snprintf(text, sizeof text, "%.12g", NumberOf(cell));
            // A negative zero would otherwise sort and compare apart from 0.
            return std::string(text) == "-0" ? "0" : text;
        }
    }
}

std::string RowText(const Row& row, const std::vector<int>* columns = nullptr) {
    std::string text;
    const size_t count = columns != nullptr ? columns->size() : row.size();
    for (size_t i = 0; i < count; ++i) {
        const size_t column = columns != nullptr ? static_cast<size_t>((*columns)[i]) : i;
        text += (i == 0 ? "" : " ") + (column < row.size() ? CellText(row[column]) : "?");
    }
    return text;
}

bool SameCell(const Cell& a, const Cell& b) {
    if (Numeric(a) && Numeric(b)) {
        const double x = NumberOf(a);
        const double y = NumberOf(b);
        // The tolerance is relative: near 1000 a gap of about 0.000001 still passes. The plain
        // equality covers equal infinities, whose difference is not a number.
        return x == y || std::fabs(x - y) <= 1e-9 * std::max(std::fabs(x), std::fabs(y));
    }
    return a.kind == b.kind && a.text == b.text;
}

bool SameRow(const Row& a, const Row& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameCell);
}

std::vector<Row> Sorted(std::vector<Row> rows) {
    // Sorts by text, so 10 comes before 9; all that matters is that both sides are arranged by the
    // same rule.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return RowText(a) < RowText(b); });
    return rows;
}

}  // namespace

std::string Listing(const Outcome& outcome) {
    std::string text;
    if (outcome.error) {
        text += "error:";
        for (const auto& message : outcome.messages) {
            text += " [" + message.state + "] " + message.text;
        }
        return text;
    }
    for (const Row& row : outcome.rows) {
        text += "  " + RowText(row) + "\n";
    }
    return text + "  (" + std::to_string(outcome.rows.size()) + " rows)";
}

std::string Difference(const Outcome& a, const Outcome& b, const std::vector<int>& sorted) {
    if (a.error || b.error) {
        // Two failures count as agreement whatever their messages say.
        return a.error && b.error ? "" : "only one side failed";
    }
    if (a.rows.size() != b.rows.size()) {
        return "row counts differ";
    }
    const std::vector<Row> x = Sorted(a.rows);
    const std::vector<Row> y = Sorted(b.rows);
    if (!std::equal(x.begin(), x.end(), y.begin(), y.end(), SameRow)) {
        return "rows differ";
    }
    // Compares only the sorted columns in place, since tied rows may come in either order: sorted
    // by column 0, (1, A), (1, B) agrees with (1, B), (1, A). Columns count from 0 here. The equal
    // row counts checked above keep b.rows[i] in range.
    for (size_t i = 0; i < a.rows.size() && !sorted.empty(); ++i) {
        if (RowText(a.rows[i], &sorted) != RowText(b.rows[i], &sorted)) {
            return "order differs at row " + std::to_string(i + 1);
        }
    }
    return {};
}

}  // namespace ks::difftest
