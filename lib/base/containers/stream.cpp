// Streams behind a handle: over a string in place or a file through supplied functions.
#include "lib/base/containers/stream.h"

#include <cerrno>
#include <cstring>

using ks::stream::FILEDATA;
using ks::stream::kFileStream;
using ks::stream::kStringStream;
using ks::stream::PSTREAMDATA;
using ks::stream::STRINGDATA;

namespace {

// Results of the supplied file functions are compared with this too, so they have to report their
// end as -1.
constexpr int kEnd = -1;

PSTREAMDATA AllocHandleData(KSHEAP heap, int type) {
    const bool own = heap == nullptr;
    if (own) {
        heap = ks_hpcreate(ks::stream::kOwnHeapSize);
        if (heap == nullptr) {
            return nullptr;
        }
    }
    auto* stream = static_cast<PSTREAMDATA>(ks_hpalloc(heap, sizeof(ks::stream::STREAMDATA)));
    if (stream == nullptr) {
        if (own) {
            ks_hpdestroy(heap);
        }
        return nullptr;
    }
    // Position, pushed-back character and end flag all start at 0 through this.
    std::memset(stream, 0, sizeof(*stream));
    stream->type = type;
    stream->isprivate = own ? 1 : 0;
    stream->heap = heap;
    return stream;
}

void FreeHandleData(PSTREAMDATA stream) {
    // Both are read before the stream is freed, because they are stored in it.
    KSHEAP heap = stream->heap;
    const bool own = stream->isprivate != 0;
    ks_hpfree(stream);
    if (own) {
        ks_hpdestroy(heap);
    }
}

// The stream behind a handle when it is of `type`, else null.
PSTREAMDATA Of(KSHANDLE handle, int type) {
    auto* stream = static_cast<PSTREAMDATA>(handle);
    if (stream == nullptr || stream->type != type) {
        return nullptr;
    }
    return stream;
}

PSTREAMDATA StringOf(KSHANDLE handle) {
    return Of(handle, kStringStream);
}

FILEDATA* FileOf(KSHANDLE handle) {
    PSTREAMDATA stream = Of(handle, kFileStream);
    return stream != nullptr ? &stream->data.file : nullptr;
}

// A null handle and one of the wrong type end up here alike; the template lets each caller give
// back failure in its own return type.
template <typename Result>
Result BadHandle(Result failure) {
    errno = EBADF;
    return failure;
}

// Writes one byte at the position of a string stream.
int PutStringChar(STRINGDATA& s, int character) {
    if (s.pos >= s.length) {
        errno = ENOSPC;
        return kEnd;
    }
    s.buffer[s.pos++] = static_cast<char>(character);
    // The pushed-back character stood where the byte went.
    s.unget = 0;
    // Success is 1, not the character written. No terminator is added to the buffer.
    return 1;
}

int GetStringChar(PSTREAMDATA stream) {
    STRINGDATA& s = stream->data.string;
    int result;
    // Pushing back moved the position one down, and this moves it up again: from 3 to 2 and back
    // to 3. The character comes from the side field, not from the buffer.
    if (s.unget != 0) {
        s.unget = 0;
        result = s.character;
        ++s.pos;
    } else if (s.pos < s.length) {
        // Without the cast a byte 0xFF could read as -1 and pass for the end.
        result = static_cast<unsigned char>(s.buffer[s.pos++]);
    } else {
        s.pos = s.length;
        result = kEnd;
    }
    // Reading the last byte does not set the flag; the read after it does.
    stream->eof = result == kEnd ? 1 : 0;
    return result;
}

char* GetStringLine(char* buffer, int count, PSTREAMDATA stream) {
    STRINGDATA& s = stream->data.string;
    if (stream->eof != 0) {
        return nullptr;
    }
    if (s.pos >= s.length) {
        stream->eof = 1;
        return nullptr;
    }
    int copied = 0;
    // One place is kept for the terminator. Over "ab\ncd" with a count of 3, the first call gives
    // "ab" and the second just the line break, which is kept in the result.
    while (copied < count - 1 && s.pos < s.length) {
        // Going through GetStringChar delivers a pushed-back character first.
        int c = GetStringChar(stream);
        buffer[copied++] = static_cast<char>(c);
        if (c == '\n') {
            break;
        }
    }
    buffer[copied] = '\0';
    return buffer;
}

}  // namespace

KSHANDLE ks_ststring_s(KSHEAP Heap, char* Buffer, std::size_t Length) {
    PSTREAMDATA stream = AllocHandleData(Heap, kStringStream);
    if (stream != nullptr) {
        stream->data.string.buffer = Buffer;
        // The buffer is used in place, so it must outlive the stream. A null one gets length 0:
        // reads find the end at once and writes fail with ENOSPC.
        stream->data.string.length = Buffer != nullptr ? Length : 0;
    }
    return stream;
}

KSHANDLE ks::stream::OpenFileStream(KSHEAP heap, const FileAccess& access, const char* name,
                                    const char* mode) {
    PSTREAMDATA stream = AllocHandleData(heap, kFileStream);
    if (stream == nullptr) {
        return nullptr;
    }
    // Only the address is kept; the function table has to live as long as the stream.
    stream->data.file.access = &access;
    stream->data.file.file = access.open(name, mode);
    if (stream->data.file.file == nullptr) {
        // Freeing the stream may change errno, and the caller should see why the open failed.
        int error = errno;
        FreeHandleData(stream);
        errno = error;
        return nullptr;
    }
    return stream;
}

int ks_stclose_s(KSHANDLE Handle) {
    auto* stream = static_cast<PSTREAMDATA>(Handle);
    if (stream == nullptr) {
        return 1;
    }
    // A string stream has nothing to close. The record is freed even when closing the file fails,
    // so the handle is dead after -1 as well.
    const bool closed = stream->type != kFileStream || stream->data.file.access->close(stream->data.file.file) == 0;
    const int error = errno;
    FreeHandleData(stream);
    errno = error;
    return closed ? 1 : -1;
}

std::int64_t ks_sttell_s(KSHANDLE Handle) {
    if (PSTREAMDATA stream = StringOf(Handle)) {
        return static_cast<std::int64_t>(stream->data.string.pos);
    }
    if (FILEDATA* file = FileOf(Handle)) {
        return file->access->tell(file->file);
    }
    return BadHandle<std::int64_t>(-1);
}

int ks_stseek_s(KSHANDLE Handle, std::int32_t Offset, int Where) {
    if (PSTREAMDATA stream = StringOf(Handle)) {
        STRINGDATA& s = stream->data.string;
        // An unknown Where gives the base -1, which the check below refuses.
        const std::int64_t base = Where == 0   ? 0
                                  : Where == 1 ? static_cast<std::int64_t>(s.pos)
                                  : Where == 2 ? static_cast<std::int64_t>(s.length)
                                               : -1;
        // Added in 64 bits so a large offset cannot wrap. With length 10, an offset of -3 from the
        // end gives 7; the end itself is allowed, 11 is refused, and a refusal changes neither
        // position nor end flag.
        const std::int64_t target = base + Offset;
        if (base < 0 || target < 0 || target > static_cast<std::int64_t>(s.length)) {
            errno = EINVAL;
            return 1;
        }
        s.pos = static_cast<std::size_t>(target);
        s.unget = 0;
        stream->eof = 0;
        return 0;
    }
    if (PSTREAMDATA stream = Of(Handle, kFileStream)) {
        // For a file the flag is cleared even if the seek then fails.
        stream->eof = 0;
        FILEDATA& file = stream->data.file;
        return file.access->seek(file.file, Offset, Where) == 0 ? 0 : 1;
    }
    return BadHandle(1);
}

int ks_steof_s(KSHANDLE Handle) {
    auto* stream = static_cast<PSTREAMDATA>(Handle);
    // Gives the flag the earlier calls left, without asking the file; a null handle counts as at
    // its end.
    return stream != nullptr ? stream->eof : 1;
}

int ks_stgetc_s(KSHANDLE Handle) {
    if (PSTREAMDATA stream = StringOf(Handle)) {
        return GetStringChar(stream);
    }
    if (PSTREAMDATA stream = Of(Handle, kFileStream)) {
        FILEDATA& file = stream->data.file;
        int result = file.access->get_char(file.file);
        stream->eof = result == kEnd ? 1 : 0;
        return result;
    }
    return BadHandle(kEnd);
}

int ks_stungetc_s(KSHANDLE Handle, int Character) {
    if (PSTREAMDATA stream = StringOf(Handle)) {
        STRINGDATA& s = stream->data.string;
        // One character at most can be pushed back, and none before the first byte.
        if (s.unget != 0 || s.pos == 0) {
            errno = EINVAL;
            return kEnd;
        }
        s.unget = 1;
        // Kept beside the buffer, whose byte stays as it is, so the character may differ from the
        // one read.
        s.character = Character;
        --s.pos;
        stream->eof = Character == kEnd ? 1 : 0;
        return Character;
    }
    if (PSTREAMDATA stream = Of(Handle, kFileStream)) {
        FILEDATA& file = stream->data.file;
        int result = file.access->unget_char(Character, file.file);
        stream->eof = result == kEnd ? 1 : 0;
        return result;
    }
    return BadHandle(kEnd);
}

char* ks_stgets_s(char* Buffer, int Count, KSHANDLE Handle) {
    if (Count < 0 || (Buffer == nullptr && Count > 0)) {
        return nullptr;
    }
    // Decided before the handle is looked at, so a count of 0 succeeds with a bad handle too.
    if (Count == 0) {
        return Buffer;
    }
    if (PSTREAMDATA stream = StringOf(Handle)) {
        return GetStringLine(Buffer, Count, stream);
    }
    if (PSTREAMDATA stream = Of(Handle, kFileStream)) {
        FILEDATA& file = stream->data.file;
        char* result = file.access->get_line(Buffer, Count, file.file);
        // A last line without a line break can be returned and reach the end in one call, so the
        // flag is set whatever the result; a string stream sets it only on the next read.
        if (file.access->at_end(file.file) != 0) {
            stream->eof = 1;
        }
        return result;
    }
    return BadHandle<char*>(nullptr);
}

std::size_t ks_stread_s(void* Buffer, std::size_t ElementSize, std::size_t Elements,
                        KSHANDLE Handle) {
    // Block reads are not offered on string streams: 0 comes back with errno untouched, unlike for
    // a bad handle.
    if (StringOf(Handle) != nullptr) {
        return 0;
    }
    if (PSTREAMDATA stream = Of(Handle, kFileStream)) {
        FILEDATA& file = stream->data.file;
        std::size_t result = file.access->read(Buffer, ElementSize, Elements, file.file);
        if (file.access->at_end(file.file) != 0) {
            stream->eof = 1;
        }
        return result;
    }
    return BadHandle<std::size_t>(0);
}

int ks_stputc_s(int Character, KSHANDLE Handle) {
    if (PSTREAMDATA stream = StringOf(Handle)) {
        return PutStringChar(stream->data.string, Character);
    }
    if (FILEDATA* file = FileOf(Handle)) {
        return file->access->put_char(Character, file->file);
    }
    return BadHandle(kEnd);
}

int ks_stputs_s(const char* Buffer, KSHANDLE Handle) {
    if (PSTREAMDATA stream = StringOf(Handle)) {
        // On a string stream an empty text counts as failure.
        if (Buffer == nullptr || *Buffer == '\0') {
            return kEnd;
        }
        for (const char* p = Buffer; *p != '\0'; ++p) {
            // When the buffer fills up midway, the bytes already written stay and the position
            // stands at the end.
            if (PutStringChar(stream->data.string, static_cast<unsigned char>(*p)) == kEnd) {
                return kEnd;
            }
        }
        return 1;
    }
    if (FILEDATA* file = FileOf(Handle)) {
        return file->access->put_text(Buffer, file->file);
    }
    return BadHandle(kEnd);
}

std::size_t ks_stwrite_s(const void* Buffer, std::size_t ElementSize, std::size_t Elements,
                         KSHANDLE Handle) {
    // As with block reads, a string stream takes nothing and errno is not set.
    if (StringOf(Handle) != nullptr) {
        return 0;
    }
    if (FILEDATA* file = FileOf(Handle)) {
        return file->access->write(Buffer, ElementSize, Elements, file->file);
    }
    return BadHandle<std::size_t>(0);
}
