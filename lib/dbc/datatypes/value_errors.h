// Diagnostics of the value and conversion modules: library texts, native
// error 1.
#pragma once

#include <string_view>

#include "lib/dbc/messages/types.h"

namespace ks::dbc {

// An error ("22018", "22012", "HY000" ...) with a catalog text.
void RegisterValueError(DBCHANDLE hMsgQueue, const KSTCHAR_T* state, const KSTCHAR_T* text);
// "HY000" "Data type mismatch".
void RegisterTypeMismatch(DBCHANDLE hMsgQueue);

// The characters of a text that a conversion reads: its length without
// trailing blanks and NULs, and no further than its first NUL.
std::string_view EffectiveText(const KSTCHAR_T* text, DBCLEN length);

}  // namespace ks::dbc
