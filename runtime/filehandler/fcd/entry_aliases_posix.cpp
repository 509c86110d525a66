// The entries under their names with a leading underscore, as the Windows
// build exports them through its module-definition file.
#include "runtime/filehandler/fcd/entry.h"

extern "C" {
KS_EXPORT int _SQLRECIO32(KSBYTE_T* OpCode, MFFCD3* Fcd) {
    return SQLRECIO32(OpCode, Fcd);
}
KS_EXPORT int _SQLRECIO(KSBYTE_T* OpCode, MFFCD3* Fcd) {
    return SQLRECIO(OpCode, Fcd);
}
KS_EXPORT void _SQLRECIO32EXIT() {
    SQLRECIO32EXIT();
}
KS_EXPORT int _KSTLMMFISDBO(const char* FileName, const KSBYTE_T* NameLength) {
    return KSTLMMFISDBO(FileName, NameLength);
}
}
