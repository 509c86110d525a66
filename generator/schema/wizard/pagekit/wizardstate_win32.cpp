// The one state defwiz32's windows share in the process.
#include "generator/schema/wizard/pagekit/wizardstate_win32.h"

namespace ks::defwiz {

WizardState& State() {
    static WizardState state;
    return state;
}

}  // namespace ks::defwiz
