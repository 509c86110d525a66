// Printing a statement's outcome for people.
#include "tools/sqlshell/shellprint.h"

#include "tools/sqlshell/logicvalues.h"

namespace ks::sqlshell {
namespace {

// Texts as they are (the script form would show other bytes than ASCII
// as "@"), everything else in the script form.
std::string Shown(const Cell& cell) {
    return cell.kind == Cell::Kind::kText ? cell.text : ScriptValue(cell, 'T');
}

}  // namespace

void PrintOutcome(const Outcome& outcome, std::ostream& out) {
    if (outcome.has_rows) {
        for (const Row& row : outcome.rows) {
            for (std::size_t i = 0; i < row.size(); ++i) {
                out << (i == 0 ? "" : " | ") << Shown(row[i]);
            }
            out << "\n";
        }
        out << "(" << outcome.rows.size() << (outcome.rows.size() == 1 ? " row)\n" : " rows)\n");
    } else if (outcome.rowcount >= 0) {
        out << outcome.rowcount << (outcome.rowcount == 1 ? " row\n" : " rows\n");
    } else if (!outcome.error) {
        out << "OK\n";
    }
    for (const Message& m : outcome.messages) {
        out << m.state << " " << m.text << "\n";
    }
}

}  // namespace ks::sqlshell
