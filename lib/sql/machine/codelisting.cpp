// The listing of compiled code.
#include "lib/sql/machine/codelisting.h"

#include <cstdint>
#include <utility>

#include "lib/sql/machine/native.h"
#include "lib/sql/machine/setfunction.h"
#include "lib/sql/machine/subquery.h"

namespace ks::sql::machine {

namespace {

// The reference recorded for the cell at `position`, or "".
std::string ReferenceAt(const EXECOBJECT& exec, DBCLEN position) {
    // Every position of every reference is compared, and this runs again for each Push listed. If
    // two references held the same position, the first in the container's order would give the
    // name.
    for (const auto& [name, reference] : exec.references) {
        for (DBCLEN p : reference.positionlist) {
            if (p == position) {
                return name;
            }
        }
    }
    return "";
}

}  // namespace

std::string NativeName(DBCEXECPROC proc) {
    // The macro writes each function's address and its spelling from one token, so the two can't
    // drift apart. A function called by compiled code but not entered here is still listed, as
    // "?".
    static const std::pair<DBCEXECPROC, const char*> kNatives[] = {
#define KS_NATIVE(name) {name, #name}
        KS_NATIVE(DMExecuteAddS),
        KS_NATIVE(DMExecuteSubtractS),
        KS_NATIVE(DMExecuteMultiplyS),
        KS_NATIVE(DMExecuteDivideS),
        KS_NATIVE(DMExecuteCompareS),
        KS_NATIVE(DMExecuteNegSignS),
        KS_NATIVE(DMExecuteNotS),
        KS_NATIVE(DMExecuteOrS),
        KS_NATIVE(DMExecuteAndS),
        KS_NATIVE(DMExecuteIsTrueS),
        KS_NATIVE(DMExecuteComparisonS),
        KS_NATIVE(DMExecuteBetweenS),
        KS_NATIVE(DMExecuteLikeS),
        KS_NATIVE(DMExecuteNullPredicateS),
        KS_NATIVE(DMExecuteInValuesS),
        KS_NATIVE(DMExecuteNullS),
        KS_NATIVE(DMExecuteUserS),
        KS_NATIVE(DMExecuteParamS),
        KS_NATIVE(DMExecuteConvertValueS),
        KS_NATIVE(DMExecuteTextKeyValueS),
        KS_NATIVE(DMExecuteNullIfS),
        KS_NATIVE(DMExecuteCoalesceS),
        KS_NATIVE(DMExecuteFunctionS),
        KS_NATIVE(DMExecuteSetFunctionS),
        KS_NATIVE(DMExecuteSubQueryS),
        KS_NATIVE(DMExecuteInSubQueryS),
        KS_NATIVE(DMExecuteSubQueryValueS),
        KS_NATIVE(DMExecuteSubQueryValueMaxS),
        KS_NATIVE(DMExecuteSubQueryValueMinS),
        KS_NATIVE(DMExecuteSubQueryEqualS),
        KS_NATIVE(DMExecuteSubQueryExistsS),
        KS_NATIVE(DMExecuteSubQueryQuantifiedS),
#undef KS_NATIVE
    };
    for (auto [p, name] : kNatives) {
        if (p == proc) {
            return name;
        }
    }
    return "?";
}

// Walks the cells from `from`, which must be the first cell of an instruction: started on an
// operand, the walk would read it as an opcode and misplace the lines after it. A negative `from`,
// or one at or past the end, gives an empty string.
std::string ListCode(const EXECOBJECT& exec, DBCLEN from) {
    std::string out;
    const auto size = static_cast<DBCLEN>(exec.code.size());
    for (DBCLEN at = from; at >= 0 && at < size;) {
        const std::intptr_t opcode = exec.code[static_cast<std::size_t>(at)].i;
        // A Stop in the last cell has no cell after it, so an empty operand stands in rather than
        // a read past the end.
        const DBCEXECINTPTR operand =
            at + 1 < size ? exec.code[static_cast<std::size_t>(at + 1)] : DBCEXECINTPTR{};
        std::string line = std::to_string(at) + " ";
        switch (opcode) {
            case kOpStop:
                line += "Stop";
                break;
            case kOpPush: {
                // References are looked up by the operand's cell, one after the opcode: for a Push
                // at 4, position 5.
                std::string reference = ReferenceAt(exec, at + 1);
                line += "Push ";
                if (!reference.empty()) {
                    // Only small numbers are printed as they are: 65535 appears in digits, 65536
                    // as "@". A pointer pushed as a constant can differ from run to run, and its
                    // digits would make two listings of the same code differ.
                    line += reference;
                } else if (operand.i > -65536 && operand.i < 65536) {
                    line += std::to_string(operand.i);
                } else {
                    line += "@";
                }
                break;
            }
            case kOpPushAddress:
                line += "PushAddress " + std::to_string(operand.i);
                break;
            case kOpPushData:
                line += "PushData " + std::to_string(operand.i);
                break;
            case kOpPopData:
                line += "PopData " + std::to_string(operand.i);
                break;
            case kOpCallExternal:
                line += "CallExternal " + NativeName(operand.proc);
                break;
            case kOpJump:
                // The operand is printed as stored, not combined with `at`.
                line += "Jump " + std::to_string(operand.i);
                break;
            case kOpJumpZero:
                line += "JumpZero " + std::to_string(operand.i);
                break;
            case kOpJumpNotZero:
                line += "JumpNotZero " + std::to_string(operand.i);
                break;
            // An unknown opcode is shown by number and the listing goes on, taking it to have one
            // operand.
            default:
                line += "Op" + std::to_string(opcode) + " " + std::to_string(operand.i);
                break;
        }
        out += line + "\n";
        // Stop fills one cell, the others an opcode and an operand. Push, Push, CallExternal, Stop
        // from 0 are listed at 0, 2, 4 and 6, and the walk goes on at 7. Stop doesn't end it, so
        // code placed after one is listed too.
        at += opcode == kOpStop ? 1 : 2;
    }
    return out;
}

}  // namespace ks::sql::machine
