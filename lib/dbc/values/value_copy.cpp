// Copies of values that own their characters or bytes.
#include <cstring>
#include <string_view>

#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/values/value.h"
#include "lib/dbc/values/value_access.h"

namespace {

// What a copy keeps of a character or binary value.
struct Storage {
    std::string_view bytes;  // copied, followed by a NUL for characters
    // The terminator counts in the allocated size and in maxlength, but not in length.
    bool nul;
    DBCLEN length;     // the copy's length
    DBCLEN maxlength;  // the copy's capacity
};

// Meant for character and binary values only. Text "abc" gives length 3 and capacity 4, while
// three binary bytes give 3 and 3.
Storage StorageOf(const DBCVALUE& v) {
    if (v.type == DBC_VALUE_CHAR) {
        DBCLEN length = DBCStrLenS(v.data.string.data, v.data.string.length);
        return {ks::dbc::CharsOf(v), true, length, length + 1};
    }
    std::string_view bytes = ks::dbc::BytesOf(v);
    auto length = static_cast<DBCLEN>(bytes.size());
    return {bytes, false, length, length};
}

}  // namespace

PDBCVALUE DBCCopyValueS(DBCHANDLE hMsgQueue, KSHEAP Heap, const DBCVALUE* Value) {
    if (Value == nullptr) {
        return nullptr;
    }
    auto* copy = static_cast<PDBCVALUE>(DBCAllocS(hMsgQueue, Heap, sizeof(DBCVALUE)));
    if (copy == nullptr) {
        return nullptr;
    }
    if (!ks::dbc::CopyValueInto(hMsgQueue, Heap, *Value, *copy)) {
        // Only the record is freed: after a failure its buffer still points at the source's bytes,
        // which FreeValue would release.
        DBCFreeS(copy);
        return nullptr;
    }
    return copy;
}

namespace ks::dbc {

bool CopyValueInto(DBCHANDLE hMsgQueue, KSHEAP Heap, const DBCVALUE& Value, DBCVALUE& Copy) {
    Copy = Value;
    if (Value.type != DBC_VALUE_CHAR && Value.type != DBC_VALUE_BINARY) {
        return true;
    }
    const std::size_t size = CopiedBytes(Value);
    // An empty binary value needs 0 bytes but still gets a block of one, so the copy has a buffer
    // of its own.
    auto* block = static_cast<KSBYTE_T*>(DBCAllocS(hMsgQueue, Heap, size > 0 ? size : 1));
    if (block == nullptr) {
        return false;
    }
    CopyValueAt(Value, block, Copy);
    return true;
}

std::size_t CopiedBytes(const DBCVALUE& Value) {
    if (Value.type != DBC_VALUE_CHAR && Value.type != DBC_VALUE_BINARY) {
        return 0;
    }
    const Storage s = StorageOf(Value);
    return s.bytes.size() + (s.nul ? 1 : 0);
}

// Bytes must have room for CopiedBytes(Value) bytes; for other types it is not touched.
void CopyValueAt(const DBCVALUE& Value, KSBYTE_T* Bytes, DBCVALUE& Copy) {
    Copy = Value;
    if (Value.type != DBC_VALUE_CHAR && Value.type != DBC_VALUE_BINARY) {
        return;
    }
    const Storage s = StorageOf(Value);
    auto* block = reinterpret_cast<char*>(Bytes);
    // memcpy must not be given a null source even for a size of 0, and an empty view may hold one.
    if (!s.bytes.empty()) {
        std::memcpy(block, s.bytes.data(), s.bytes.size());
    }
    if (s.nul) {
        block[s.bytes.size()] = '\0';
    }
    // FreeValueBytes frees through buffer, so it may be used only when Bytes is the start of a
    // block of its own.
    Copy.buffer = block;
    Copy.maxlength = s.maxlength;
    if (Value.type == DBC_VALUE_CHAR) {
        Copy.data.string = {s.length, block};
    } else {
        Copy.data.binary = {s.length, Bytes};
    }
}

void FreeValueBytes(DBCVALUE& Value) {
    if (Value.type == DBC_VALUE_CHAR || Value.type == DBC_VALUE_BINARY) {
        DBCFreeS(Value.buffer);
    }
}

void FreeValue(PDBCVALUE Value) {
    if (Value == nullptr) {
        return;
    }
    // The bytes go first, since their address is stored in the record freed next.
    FreeValueBytes(*Value);
    DBCFreeS(Value);
}

}  // namespace ks::dbc
