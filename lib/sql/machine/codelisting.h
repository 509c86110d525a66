// A readable listing of compiled code: one instruction a line, with data
// offsets, jump targets, named references and native operators by name.
// Pushed addresses (literals, plans, set functions) print as "@", so that a
// listing does not depend on where the heap put them.
#pragma once

#include <string>

#include "lib/sql/machine/machine.h"

namespace ks::sql::machine {

// The name of a native operator, "?" for one of no name.
std::string NativeName(DBCEXECPROC proc);

// The instructions from code position `from` to the end of the code.
std::string ListCode(const EXECOBJECT& exec, DBCLEN from);

}  // namespace ks::sql::machine
