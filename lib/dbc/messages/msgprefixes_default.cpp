// Prefixes of a deliverable that fixes none. This definition sits alone in
// its object file: the linker takes it from the foundation archive only when
// the deliverable's own objects define no kMessagePrefixes.
// unity: alone
#include "lib/dbc/messages/msgprefixes.h"

namespace ks::dbc {

const MessagePrefixes kMessagePrefixes = {nullptr, nullptr, nullptr, nullptr};

}  // namespace ks::dbc
