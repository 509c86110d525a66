// column IS NULL: the key's null value; not for a derived column over a
// field that may be NULL (see Operand).
#include "lib/sql/machine/emitters.h"
#include "lib/sql/machine/native.h"
#include "lib/sql/planner/access/analysis.h"

namespace ks::sql::planner {

int Analysis::IsNull(const DMPREDICATE_S* node, KSLIST* list) const {
    const Operand tested = Expression(node->data.null.expression);
    if (node->data.null.not_ != 0 || tested.kind != kColumn || tested.nullable_source) {
        return kUnrestricted;
    }
    DMACCESSPREDICATE_S* p = AllocAccessPredicate(DM_PREDICATE_VALUE, tested.column, DM_REL_EQ, {});
    if (p == nullptr) {
        return kUnrestricted;
    }
    // A text field reads as NULL whatever mix of blanks and NULs it holds:
    // the key is read for every such form, as for the empty text.
    p->textforms = HeldAsText(*tested.column);
    p->predicate = Recheck(node);
    p->data.code = SQLGenerateCallExternalS(c.queue, c.code(), DMExecuteNullS);
    Stop();
    *list = One({p});
    return *list != nullptr ? kSearchList : kUnrestricted;
}

}  // namespace ks::sql::planner
