// Buffered sending and receiving of the facade.
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "lib/comm/comm_space.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::comm {
namespace {

// Returns null instead of throwing when memory is short, which is what Buffered tests for. The
// bytes are left uninitialised.
std::unique_ptr<KSBYTE_T[]> AllocateBuffer(std::size_t size) {
    return std::unique_ptr<KSBYTE_T[]>(new (std::nothrow) KSBYTE_T[size]);
}

// The connection's buffer state, made on first use.
BufferState* StateOf(CommData& data) {
    if (data.state == nullptr) {
        data.state = std::shared_ptr<BufferState>(new (std::nothrow) BufferState);
    }
    return data.state.get();
}

// The connection with its buffer state and the buffer `which`, made on
// first use. A buffer that cannot be made is reported as "HY001" and stops
// the connection, so that no request goes out with bytes missing.
BufferState* Buffered(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, CommData*& data,
                      std::unique_ptr<KSBYTE_T[]> BufferState::*which) {
    // Callers use `data` only after a non-null state comes back, since an unusable handle leaves
    // it null.
    data = CheckHandle(hMsgQueue, CommSpace(), ToNumber(hConnect), kConnection);
    if (data == nullptr) {
        return nullptr;
    }
    BufferState* state = StateOf(*data);
    if (state != nullptr && state->*which == nullptr) {
        // Just the buffer asked for is made, so a connection that never receives holds no receive
        // buffer. The allocator is read from its slot at each allocation.
        state->*which = BufferAllocatorSlot().load()(COMM_BUFFER_SIZE);
    }
    if (state == nullptr || state->*which == nullptr) {
        ks::dbc::RegisterNoMemory(hMsgQueue);
        if (state != nullptr) {
            state->fstopped = true;
            state->isend = 0;
        }
        return nullptr;
    }
    return state;
}

void Flush(DBCHANDLE hMsgQueue, const CommData& data, BufferState& state) {
    // The count is cleared before the send, so the buffer starts afresh whatever the outcome and
    // the same bytes are not sent twice. The outcome reaches the caller through the message queue.
    const DBCLEN count = std::exchange(state.isend, 0);
    ModuleOf(data).Send(hMsgQueue, data.native, state.sendbuffer.get(), count);
}

// Refills an empty receive buffer; false (and the connection stopped) at the
// end of the stream or on an error.
bool Refill(DBCHANDLE hMsgQueue, const CommData& data, BufferState& state) {
    state.iread = 0;
    state.iwrite = 0;
    DBCLEN count = 0;
    const DBCRETURN rc = ModuleOf(data).Receive(hMsgQueue, data.native, state.recvbuffer.get(),
                                                COMM_BUFFER_SIZE, &count);
    if (count <= 0) {
        state.fstopped = true;
        // No bytes without an error means the stream has ended, and that is reported as
        // DBC_NO_DATA. After an error this code is not added on top.
        if (rc >= 0) {
            DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
        }
        return false;
    }
    state.fempty = false;
    state.iwrite = count;
    return true;
}

}  // namespace

// Returns a reference so that another allocator can be stored; it affects buffers made from then
// on, not those a connection already has.
std::atomic<BufferAllocator>& BufferAllocatorSlot() {
    static std::atomic<BufferAllocator> allocator = AllocateBuffer;
    return allocator;
}

}  // namespace ks::comm

using namespace ks::comm;

DBCRETURN COMMSendS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, const void* pBuffer, DBCLEN cbBuffer) {
    CommData* data = nullptr;
    BufferState* state = Buffered(hMsgQueue, hConnect, data, &BufferState::sendbuffer);
    if (state == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // A null buffer ends the request too, whatever the count.
    if (cbBuffer <= 0 || pBuffer == nullptr) {
        Flush(hMsgQueue, *data, *state);
        return DBCGetMsgCodeS(hMsgQueue);
    }
    const auto* next = static_cast<const KSBYTE_T*>(pBuffer);
    while (cbBuffer > 0) {
        const DBCLEN room = COMM_BUFFER_SIZE - state->isend;
        const DBCLEN count = std::min(room, cbBuffer);
        std::memcpy(state->sendbuffer.get() + state->isend, next, static_cast<std::size_t>(count));
        state->isend += count;
        next += count;
        cbBuffer -= count;
        // A full buffer is sent only when more bytes follow, so one filled exactly waits for the
        // next call. That call finds no room, copies 0 bytes, flushes here and goes on. Sending
        // 20000 bytes into an empty buffer sends 16192 and keeps 3808.
        if (state->isend == COMM_BUFFER_SIZE && cbBuffer > 0) {
            Flush(hMsgQueue, *data, *state);
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN COMMReceiveS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, void* pBuffer, DBCLEN cbBuffer) {
    CommData* data = nullptr;
    BufferState* state = Buffered(hMsgQueue, hConnect, data, &BufferState::recvbuffer);
    if (state == nullptr || cbBuffer <= 0) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    auto* next = static_cast<KSBYTE_T*>(pBuffer);
    while (cbBuffer > 0) {
        // Checked on each round, so a stopped connection answers DBC_NO_DATA without asking the
        // protocol module again. Bytes copied in earlier rounds stay in the caller's buffer.
        if (state->fstopped) {
            DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
            break;
        }
        if (state->fempty && !Refill(hMsgQueue, *data, *state)) {
            break;
        }
        // With 10 bytes buffered and 25 wanted, this round takes 10 and the next refills for the
        // other 15.
        const DBCLEN count = std::min(state->iwrite - state->iread, cbBuffer);
        if (next != nullptr) {
            std::memcpy(next, state->recvbuffer.get() + state->iread,
                        static_cast<std::size_t>(count));
            next += count;
        }
        state->iread += count;
        cbBuffer -= count;
        // Must be set as soon as the last byte is taken; otherwise the next round would copy 0
        // bytes and never advance.
        state->fempty = state->iread == state->iwrite;
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN COMMRawReceiveS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, void* pBuffer,
                          DBCLEN cbBufferMax, DBCLEN* pcbBuffer) {
    // Zeroed first so that every early return reports no bytes.
    if (pcbBuffer != nullptr) {
        *pcbBuffer = 0;
    }
    if (pBuffer == nullptr || cbBufferMax <= 0) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    CommData* data = nullptr;
    BufferState* state = Buffered(hMsgQueue, hConnect, data, &BufferState::recvbuffer);
    if (state == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    if (state->fstopped) {
        DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
        return DBCGetMsgCodeS(hMsgQueue);
    }
    DBCLEN count = 0;
    // With nothing buffered the module writes straight into the caller's memory, which saves a
    // copy. `fempty` stays true, as nothing is left over for the next receive.
    if (state->fempty) {
        state->iread = 0;
        state->iwrite = 0;
        const DBCRETURN rc =
            ModuleOf(*data).Receive(hMsgQueue, data->native, pBuffer, cbBufferMax, &count);
        if (count <= 0) {
            state->fstopped = true;
            // A negative count from the module is not passed on to the caller.
            count = 0;
            if (rc >= 0) {
                DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
            }
        }
    } else {
        // Hands out what is left from an earlier refill and does not top it up: with 5 bytes
        // buffered and room for 100, the caller gets 5 without waiting.
        count = std::min(state->iwrite - state->iread, cbBufferMax);
        std::memcpy(pBuffer, state->recvbuffer.get() + state->iread,
                    static_cast<std::size_t>(count));
        state->iread += count;
        state->fempty = state->iread == state->iwrite;
    }
    if (pcbBuffer != nullptr) {
        *pcbBuffer = count;
    }
    return DBCGetMsgCodeS(hMsgQueue);
}
