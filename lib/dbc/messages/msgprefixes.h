// The message prefixes of one deliverable: up to three texts put in front of
// every message its copy of the message queue registers, and the text shown
// for an out-of-memory condition. Each deliverable fixes them when it is
// built (ks_set_message_prefixes in cmake/KestrumTargets.cmake), so two
// deliverables loaded into one process keep their own.
#pragma once

#include "lib/dbc/messages/types.h"

namespace ks::dbc {

struct MessagePrefixes {
    const KSTCHAR_T* prefix1;  // each null when the deliverable has none
    const KSTCHAR_T* prefix2;
    const KSTCHAR_T* prefix3;
    const KSTCHAR_T* out_of_memory;
};

extern const MessagePrefixes kMessagePrefixes;

}  // namespace ks::dbc
