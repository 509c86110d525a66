#include "generator/schema/wizard/wizardstate.h"

namespace ks::defwiz {

WizardState& State() {
    static WizardState state;
    return state;
}

}  // namespace ks::defwiz
