// The exec object: code, data reservations and named references of one
// compiled statement.
#include <cstring>
#include <new>

#include "lib/base/platform/entryguard.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/machine/machine.h"

namespace {

// Cells reserved at creation, as the first growth of the code array.
constexpr std::size_t kInitialCodeCells = 256;

// Division rather than a bit mask, so the alignment need not be a power of two: 13 at 8 gives 20 /
// 8 * 8 = 16, and 16 stays 16. Alignments of 1 or less change nothing, which also keeps a zero
// from the division.
DBCLEN AlignUp(DBCLEN size, DBCLEN alignment) {
    if (alignment <= 1) {
        return size;
    }
    return (size + alignment - 1) / alignment * alignment;
}

}  // namespace

// Names that DBCStrCmpS finds equal are one key in the map and share one entry.
bool tagEXECOBJECT::NameOrder::operator()(const std::string& a, const std::string& b) const {
    return DBCStrCmpS(a.c_str(), static_cast<DBCLEN>(a.size()), b.c_str(),
                      static_cast<DBCLEN>(b.size())) < 0;
}

PEXECOBJECT DBCCreateExecObjectS(DBCHANDLE hMsgQueue) {
    return ks::GuardEntry(
        static_cast<PEXECOBJECT>(nullptr),
        [] {
            auto* exec = new EXECOBJECT;
            // Only capacity is reserved; the size stays 0, so the first cell appended gets
            // position 0.
            exec->code.reserve(kInitialCodeCells);
            return exec;
        },
        ks::dbc::ReportTo(hMsgQueue));
}

DBCRETURN DBCDestroyExecObjectS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject) {
    delete ExecObject;
    return ks::dbc::MsgCode(hMsgQueue);
}

DBCLEN DBCExecObjectAddCodeS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject,
                             const DBCEXECINTPTR* Cell) {
    if (ExecObject == nullptr || Cell == nullptr) {
        return -1;
    }
    return ks::GuardEntry(
        DBCLEN{-1},
        [&] {
            // Growth may move the array, so callers are given positions, which stay valid, and not
            // pointers to cells.
            ExecObject->code.push_back(*Cell);
            return static_cast<DBCLEN>(ExecObject->code.size() - 1);
        },
        ks::dbc::ReportTo(hMsgQueue));
}

DBCLEN DBCExecObjectInsertCodeS(DBCHANDLE /*hMsgQueue*/, PEXECOBJECT ExecObject, DBCLEN Position,
                                const DBCEXECINTPTR* Cell) {
    // Only a cell already appended can be overwritten: with 10 cells, 9 is the last position taken
    // and 10 is refused.
    if (ExecObject == nullptr || Cell == nullptr || Position < 0 ||
        static_cast<std::size_t>(Position) >= ExecObject->code.size()) {
        return -1;
    }
    ExecObject->code[static_cast<std::size_t>(Position)] = *Cell;
    return Position;
}

DBCLEN DBCExecObjectGetCodeSizeS(DBCHANDLE /*hMsgQueue*/, PEXECOBJECT ExecObject) {
    return ExecObject == nullptr ? -1 : static_cast<DBCLEN>(ExecObject->code.size());
}

DBCLEN DBCExecObjectAddDataS(DBCHANDLE /*hMsgQueue*/, PEXECOBJECT ExecObject, DBCLEN Size,
                             DBCLEN Alignment) {
    if (ExecObject == nullptr || Size < 0) {
        return -1;
    }
    // With 13 bytes reserved, 4 bytes at alignment 8 get offset 16 and the size becomes 20.
    DBCLEN offset = AlignUp(ExecObject->datasize, Alignment);
    ExecObject->datasize = offset + Size;
    return offset;
}

DBCLEN DBCExecObjectAddInitializedDataS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject, DBCLEN Size,
                                        DBCLEN Alignment, const void* Data) {
    DBCLEN offset = DBCExecObjectAddDataS(hMsgQueue, ExecObject, Size, Alignment);
    // Without data to copy, the bytes stay reserved and a run unit starts with them zeroed.
    if (offset < 0 || Data == nullptr || Size <= 0) {
        return offset;
    }
    return ks::GuardEntry(
        DBCLEN{-1},
        [&] {
            // The block holds its own copy, so Data need not outlive this call.
            DATAINITBLOCK block{offset, std::vector<std::byte>(static_cast<std::size_t>(Size))};
            std::memcpy(block.data.data(), Data, block.data.size());
            ExecObject->initlist.push_back(std::move(block));
            return offset;
        },
        ks::dbc::ReportTo(hMsgQueue));
}

DBCRETURN DBCExecObjectAddReferenceS(DBCHANDLE hMsgQueue, PEXECOBJECT ExecObject,
                                     const KSTCHAR_T* Name, DBCLEN Position) {
    if (ExecObject == nullptr || Name == nullptr || *Name == '\0' || Position < 0) {
        return ks::dbc::MsgCode(hMsgQueue);
    }
    ks::GuardVoidEntry(
        [&] {
            // The first use of a name creates its entry and later uses find it, so a name used at
            // 5 and then 9 has the position list 5, 9.
            REFERENCE_DATA& ref = ExecObject->references[Name];
            ref.name = Name;
            ref.positionlist.push_back(Position);
        },
        ks::dbc::ReportTo(hMsgQueue));
    return ks::dbc::MsgCode(hMsgQueue);
}
