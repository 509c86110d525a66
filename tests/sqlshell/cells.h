// Cells of each kind for the shell's tests.
#pragma once

#include <string>

#include "tools/sqlshell/outcome.h"

namespace ks::sqlshell::test {

// Builds one cell per call for the shell's tests: each function sets the kind and the one member
// that goes with it, leaving the rest at their defaults.
inline Cell Integer(long long value) {
    Cell cell;
    cell.kind = Cell::Kind::kInteger;
    cell.integer = value;
    return cell;
}

inline Cell Real(double value) {
    Cell cell;
    cell.kind = Cell::Kind::kReal;
    cell.real = value;
    return cell;
}

inline Cell Text(std::string value) {
    Cell cell;
    cell.kind = Cell::Kind::kText;
    cell.text = std::move(value);
    return cell;
}

}  // namespace ks::sqlshell::test
