// Length-counted strings copied, appended and allocated, and quoted strings read.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/truncation.h"

// Two lengths and a NUL always fit a size_t: allocation sizes cannot wrap.
static_assert(SIZE_MAX / 2 > static_cast<std::size_t>(INT32_MAX) + 1);

namespace {

using ks::dbc::RegisterTruncation;

// A NUL-terminated text in `heap` holding `first` followed by `second`.
KSTCHAR_T* AllocText(DBCHANDLE queue, KSHEAP heap, std::string_view first,
                     std::string_view second = {}) {
    std::size_t size = first.size() + second.size() + 1;
    auto* text = static_cast<KSTCHAR_T*>(DBCAllocS(queue, heap, size));
    if (text != nullptr) {
        std::memcpy(text, first.data(), first.size());
        if (!second.empty()) {
            std::memcpy(text + first.size(), second.data(), second.size());
        }
        text[size - 1] = '\0';
    }
    return text;
}

// The tail of an append: `copy` fills the place behind the `present` units of
// `target`. A null target only warns when the source has something to give;
// a capacity below the present length leaves everything as it is.
template <typename Unit, typename Copy>
DBCRETURN AppendBehind(DBCHANDLE queue, Unit* target, DBCLEN capacity, DBCLEN present,
                       bool source_empty, Copy copy) {
    if (target == nullptr) {
        if (!source_empty) {
            RegisterTruncation(queue);
        }
    } else if (capacity >= present) {
        copy(target + present, capacity - present);
    }
    return DBCGetMsgCodeS(queue);
}

// Copies as much of the `length` units of `source` as `room` holds, warning
// once when something is cut. Returns the number of units copied.
template <typename Unit>
DBCLEN CopyWhatFits(DBCHANDLE queue, Unit* target, DBCLEN room, const Unit* source, DBCLEN length) {
    DBCLEN copied = std::min(length, room);
    std::memmove(target, source, static_cast<std::size_t>(copied));
    if (copied < length) {
        RegisterTruncation(queue);
    }
    return copied;
}

}  // namespace

DBCRETURN DBCStrCpyS(DBCHANDLE hMsgQueue, KSTCHAR_T* Target, DBCLEN cTargetMax,
                     const KSTCHAR_T* Source, DBCLEN cSource) {
    DBCLEN length = DBCLengthS(Source, cSource);
    if (Target == nullptr) {
        if (length > 0) {
            RegisterTruncation(hMsgQueue);
        }
        return DBCGetMsgCodeS(hMsgQueue);
    }
    if (cTargetMax <= 0) {
        RegisterTruncation(hMsgQueue);
        return DBCGetMsgCodeS(hMsgQueue);
    }
    if (length == 0) {
        Target[0] = '\0';
        return DBC_SUCCESS;
    }
    // The NUL needs a place of its own.
    Target[CopyWhatFits(hMsgQueue, Target, cTargetMax - 1, Source, length)] = '\0';
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DBCStrCatS(DBCHANDLE hMsgQueue, KSTCHAR_T* Target, DBCLEN cTargetMax, DBCLEN cTarget,
                     const KSTCHAR_T* Source, DBCLEN cSource) {
    return AppendBehind(hMsgQueue, Target, cTargetMax, DBCLengthS(Target, cTarget),
                        DBCLengthS(Source, cSource) == 0, [&](KSTCHAR_T* tail, DBCLEN room) {
                            DBCStrCpyS(hMsgQueue, tail, room, Source, cSource);
                        });
}

DBCRETURN DBCBinCpyS(DBCHANDLE hMsgQueue, KSBYTE_T* Target, DBCLEN cbTarget, const KSBYTE_T* Source,
                     DBCLEN cbSource) {
    DBCLEN length = DBCByteLengthS(Source, cbSource);
    if (length == 0 || cbTarget <= 0) {
        return DBC_SUCCESS;
    }
    // No place to copy to: everything is cut.
    if (Target == nullptr) {
        RegisterTruncation(hMsgQueue);
        return DBCGetMsgCodeS(hMsgQueue);
    }
    CopyWhatFits(hMsgQueue, Target, cbTarget, Source, length);
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DBCBinCatS(DBCHANDLE hMsgQueue, KSBYTE_T* Target, DBCLEN cTargetMax, DBCLEN cTarget,
                     const KSBYTE_T* Source, DBCLEN cSource) {
    // Trailing zero bytes of the target are overwritten.
    return AppendBehind(hMsgQueue, Target, cTargetMax, DBCBinLenS(Target, cTarget),
                        DBCBinLenS(Source, cSource) == 0, [&](KSBYTE_T* tail, DBCLEN room) {
                            DBCBinCpyS(hMsgQueue, tail, room, Source, cSource);
                        });
}

KSTCHAR_T* DBCStrAllocS(DBCHANDLE hMsgQueue, KSHEAP Heap, const KSTCHAR_T* Source, DBCLEN cSource) {
    DBCLEN length = DBCStrLenS(Source, cSource);
    if (length == 0) {
        return nullptr;
    }
    return AllocText(hMsgQueue, Heap, std::string_view(Source, static_cast<std::size_t>(length)));
}

KSTCHAR_T* DBCStrCatAllocS(DBCHANDLE hMsgQueue, KSHEAP Heap, const KSTCHAR_T* Target,
                           DBCLEN cTarget, const KSTCHAR_T* Source, DBCLEN cSource) {
    DBCLEN target = DBCLengthS(Target, cTarget);
    DBCLEN source = DBCLengthS(Source, cSource);
    if (target > 0 && source > 0) {
        return AllocText(hMsgQueue, Heap,
                         std::string_view(Target, static_cast<std::size_t>(target)),
                         std::string_view(Source, static_cast<std::size_t>(source)));
    }
    if (target > 0) {
        return DBCStrAllocS(hMsgQueue, Heap, Target, target);
    }
    return DBCStrAllocS(hMsgQueue, Heap, Source, source);
}

// One text built from three pieces, cut once and reported once.
DBCRETURN DBCGetQuotedStringS(DBCHANDLE hMsgQueue, const KSTCHAR_T* StringIn, DBCLEN cStringIn,
                              KSTCHAR_T* StringOut, DBCLEN cStringOutMax) {
    if (StringOut == nullptr || cStringOutMax <= 0) {
        RegisterTruncation(hMsgQueue);
        return DBCGetMsgCodeS(hMsgQueue);
    }
    DBCLEN length = DBCLengthS(StringIn, cStringIn);
    std::string_view pieces[] = {"\"", std::string_view(StringIn, static_cast<std::size_t>(length)),
                                 "\""};
    std::size_t room = static_cast<std::size_t>(cStringOutMax) - 1;
    std::size_t written = 0;
    bool truncated = false;
    for (std::string_view piece : pieces) {
        std::size_t n = std::min(piece.size(), room - written);
        if (n > 0) {
            std::memmove(StringOut + written, piece.data(), n);
        }
        written += n;
        truncated = truncated || n < piece.size();
    }
    StringOut[written] = '\0';
    if (truncated) {
        RegisterTruncation(hMsgQueue);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}
