// Named environments and variables. A named environment is a registry key
// below HKEY_LOCAL_MACHINE\"Software\KESTRUM\Environments" whose REG_SZ
// values are its entries (names compare without regard to case; values of
// other types are ignored). A server's environments are asked through its
// "Base" service. Lists are names each ended by a NUL, and one more NUL.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/dbc/messages/types.h"

// By what is given (blank counts as empty): a Location: the server's answer
// to the same question; else no Environment: the environment names; else no
// Entry: the entry names of Environment; else the entry's text (empty when
// missing). A String with cStringMax <= 0, or a null String with cStringMax
// != 0, is "Invalid function argument ". Cut names and texts give "01004".
DBCRETURN DBCGetEnvironmentStringS(DBCHANDLE hMsgQueue, const KSTCHAR_T* Location, DBCLEN cLocation,
                                   const KSTCHAR_T* Environment, DBCLEN cEnvironment,
                                   const KSTCHAR_T* Entry, DBCLEN cEntry, KSTCHAR_T* String,
                                   DBCLEN cStringMax);

// The value of variable Name: from the attribute list Variables, else from
// the named environment Environment, else from the process environment; an
// empty value falls through. Returns its length; a process variable that
// does not fit cStringMax - 1 characters returns the size it needs and
// leaves String unfilled.
DBCLEN DBCGetVariableS(const KSTCHAR_T* Name, const KSTCHAR_T* Variables,
                       const KSTCHAR_T* Environment, KSTCHAR_T* String, DBCLEN cStringMax);

namespace ks::wire {

// The text of entry `name` of the local named environment `environment`;
// nothing when either is missing or the value is no REG_SZ.
std::optional<std::string> NamedEnvironmentEntry(std::string_view environment,
                                                 std::string_view name);

}  // namespace ks::wire
