// The registered query hooks.
#include "lib/sql/compiler/queryhooks.h"

namespace {

// One table serves the whole process, read without a lock.
DM_QUERY_HOOKS_S g_hooks{};

}  // namespace

void DMSetQueryHooksS(const DM_QUERY_HOOKS_S* Hooks) {
    // A null argument stores a value-initialized table, so every hook tests as null.
    g_hooks = Hooks != nullptr ? *Hooks : DM_QUERY_HOOKS_S{};
}

const DM_QUERY_HOOKS_S& ks::sql::compiler::QueryHooks() {
    return g_hooks;
}
