// The program's text kept as it is: Linux programs hold the code page their drivers use.
#include "runtime/esql/execute/hosttext.h"

namespace ks::esql {

// Linux programs hold their text in the code page their drivers use.
void OemTextIn(std::string&) {}

}  // namespace ks::esql
