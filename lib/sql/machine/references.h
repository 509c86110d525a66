// The names of the references that compiled code records and statement
// execution resolves when it creates a run unit (DBCRunUnitResolveReferenceS),
// each one fixed namespace followed by its path.
#pragma once

namespace ks::sql::machine {

// The execution's list of open table handles.
inline constexpr const char* kTableHandleListReference = "/Kestrum/SQL/Statement/TableHandleList";
// The session context (a SessionUser for USER).
inline constexpr const char* kSessionContextReference = "/Kestrum/SQL/Session/Context";
// The DBCTIMESTAMP taken once per execution, for the current date and time.
inline constexpr const char* kExecutionTimeReference = "/Kestrum/SQL/Statement/ExecutionTime";
// Resolved by statement execution, used by no compiled code.
inline constexpr const char* kExecutionHeapReference = "/Kestrum/SQL/Statement/ExecutionHeap";
inline constexpr const char* kDynamicParameterTableReference =
    "/Kestrum/SQL/Statement/DynamicParameterTable";

}  // namespace ks::sql::machine
