#include "runtime/esql/execute/hosttext.h"

namespace ks::esql {

// Linux programs hold their text in the code page their drivers use.
void OemTextIn(std::string&) {}

}  // namespace ks::esql
