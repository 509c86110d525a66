// Decimal text to double for the modules that must know whether it worked.
#pragma once

#include "lib/dbc/messages/types.h"

namespace ks::dbc {

// DBCCharToDoubleS with its outcome: true and `*value` set, or false with
// "22018" in the queue.
bool CharToDouble(DBCHANDLE hMsgQueue, const KSTCHAR_T* String, DBCLEN cString, double* value);

}  // namespace ks::dbc
