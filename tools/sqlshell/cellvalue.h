// Engine values as the shell's cells, and the messages of a queue.
#pragma once

#include <vector>

#include "lib/dbc/messages/types.h"
#include "lib/dbc/datatypes/value_types.h"
#include "tools/sqlshell/outcome.h"

namespace ks::sqlshell {

// Integers and doubles keep their number; character data its bytes without
// the trailing blanks of the field; dates, times, timestamps (with their
// fraction), binary data (hexadecimal), booleans and intervals their text.
// A value of no known type is an undefined cell.
Cell CellOf(const DBCVALUE& value);

// Every message of the queue, oldest first, the queue left empty; `error`
// tells whether one of them is an error.
std::vector<Message> TakeMessages(DBCHANDLE queue, bool& error);

}  // namespace ks::sqlshell
