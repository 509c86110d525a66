// The library's buffered file streams (ks_fopen_s and its kin): local files, or remote ones.
#include "lib/remote/ksstdio.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <optional>
#include <string_view>

#include "lib/base/text/lineends.h"
#include "lib/base/platform/files/stdfile.h"
#include "lib/dbc/config/codetable.h"
#include "lib/remote/ksstdio_remote.h"
#include "lib/remote/streamlist.h"

using ks::stdio::FILEDATA;

namespace {

// Longest piece of text that ks_fputs_s hands to the C library at once.
constexpr std::size_t kPutsPiece = 255;
// What ks_fileno_s gives for a stream of this module.
constexpr int kModuleDescriptor = 99;

// Compares pointers only, so a standard stream is recognised without any record in the stream
// list.
bool IsStandardStream(const std::FILE* value) {
    return value == stdin || value == stdout || value == stderr;
}

// The C library stream behind a stream value; `record` is null for a
// standard stream.
struct Target {
    // For a record this is the stream that std::fopen gave, not the value that callers of this
    // module hold.
    std::FILE* file;
    FILEDATA* record;

    // A standard stream was not opened here, so there is no mode to go by and its line ends stay
    // as they are.
    bool folds() const { return record != nullptr && record->local.foldlineends; }
    // Null for a standard stream, which has no record to keep a table in.
    DBCHANDLE codetable() const { return record != nullptr ? record->local.hcodetable : nullptr; }
};

// Looks a stream value up; an unknown value sets EBADF.
std::optional<Target> Resolve(std::FILE* value) {
    // Tested before the list, because standard streams are not in it and the lookup would refuse
    // them.
    if (IsStandardStream(value)) {
        return Target{value, nullptr};
    }
    // A remote record is refused like an unknown value, since its `local` part holds no stream.
    // Functions that serve remote streams must therefore ask FindRemote before they come here.
    FILEDATA* record = ks::stdio::FindStream(value);
    if (record == nullptr || record->type != ks::stdio::kLocalFile) {
        errno = EBADF;
        return std::nullopt;
    }
    return Target{record->local.file, record};
}

// The functions that take nothing but the stream and give an int.
int FileOnlyReturnsInt(std::FILE* value, int (*function)(std::FILE*), int failure) {
    // `function` is called with the C library stream, not with `value`. An unknown value gives
    // `failure`, with errno already set by Resolve.
    std::optional<Target> target = Resolve(value);
    return target ? function(target->file) : failure;
}

}  // namespace

std::FILE* ks_fopen_s(const char* FileName, const char* Mode) {
    // Both pointers are checked before the path is looked up, so nothing below has to cope with
    // null.
    if (FileName == nullptr || Mode == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    // kUnknown is the fallback for a lookup that could not be completed. It ends the open instead
    // of guessing that the file is local.
    switch (ks::stdio::WherePathLies(FileName)) {
        case ks::stdio::PathPlace::kRemote:
            return ks::stdio::RemoteOpen(FileName, Mode);
        case ks::stdio::PathPlace::kUnknown:
            errno = ENOMEM;
            return nullptr;
        case ks::stdio::PathPlace::kLocal:
            break;
    }
    // The record is made before the file is opened, so running out of records leaves no open file
    // to close.
    FILEDATA* record = ks::stdio::AddStream();
    if (record == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    record->type = ks::stdio::kLocalFile;
    record->local.file = std::fopen(FileName, Mode);
    if (record->local.file == nullptr) {
        // The reason for the failed open is kept aside, because removing the record may change
        // errno. The pointer that TakeStream returns is dropped at once, which frees the record.
        int error = errno;
        ks::stdio::TakeStream(ks::stdio::StreamValue(record));
        errno = error;
        return nullptr;
    }
    // Decided once from the mode and kept in the record. Reads, lines and single characters
    // consult it later through Target::folds.
    record->local.foldlineends = ks::os::ReadsMustFoldLineEnds(Mode);
    return ks::stdio::StreamValue(record);
}

int ks_fclose_s(std::FILE* File) {
    // Goes straight to the C library, since there is no record to remove.
    if (IsStandardStream(File)) {
        return std::fclose(File);
    }
    // Must come before TakeStream, which would pull a remote record out of the list and leave
    // `local.file` to be closed. RemoteClose removes the record itself.
    if (FILEDATA* remote = ks::stdio::FindRemote(File)) {
        return ks::stdio::RemoteClose(remote);
    }
    // The record leaves the list before the file is closed, so the value is unknown afterwards
    // even when std::fclose reports an error. The unique_ptr frees the record on return, after
    // `local.file` has been used.
    std::unique_ptr<FILEDATA> record = ks::stdio::TakeStream(File);
    if (record == nullptr) {
        errno = EBADF;
        return 1;
    }
    return std::fclose(record->local.file);
}

std::size_t ks_fread_s(void* Buffer, std::size_t ElementSize, std::size_t Elements,
                       std::FILE* File) {
    if (FILEDATA* remote = ks::stdio::FindRemote(File)) {
        return ks::stdio::RemoteRead(remote, Buffer, ElementSize, Elements);
    }
    std::optional<Target> target = Resolve(File);
    if (!target) {
        return 0;
    }
    // Only streams with a record that was opened for folding take this way; other streams read
    // their bytes as they are.
    if (target->folds()) {
        return ks::os::FoldedRead(Buffer, ElementSize, Elements, target->file);
    }
    return std::fread(Buffer, ElementSize, Elements, target->file);
}

std::size_t ks_fwrite_s(const void* Buffer, std::size_t ElementSize, std::size_t Elements,
                        std::FILE* File) {
    if (FILEDATA* remote = ks::stdio::FindRemote(File)) {
        return ks::stdio::RemoteWrite(remote, Buffer, ElementSize, Elements);
    }
    std::optional<Target> target = Resolve(File);
    // Bytes go out unchanged: neither the code table nor the folding of line ends applies here.
    return target ? std::fwrite(Buffer, ElementSize, Elements, target->file) : 0;
}

char* ks_fgets_s(char* Buffer, int Size, std::FILE* File) {
    if (FILEDATA* remote = ks::stdio::FindRemote(File)) {
        return ks::stdio::RemoteGets(remote, Buffer, Size);
    }
    std::optional<Target> target = Resolve(File);
    if (!target) {
        return nullptr;
    }
    // Placed after the lookup, so an unknown stream still gives null with EBADF. Nothing is read,
    // so this succeeds at the end of the file too.
    if (Size == 1 && Buffer != nullptr) {
        // Room for the terminator alone, whatever the C library makes of it.
        Buffer[0] = '\0';
        return Buffer;
    }
    // Folding comes first and translation second, so line ends are recognised in the bytes as the
    // file holds them.
    char* line = target->folds() ? ks::os::FoldedGets(Buffer, Size, target->file)
                                 : std::fgets(Buffer, Size, target->file);
    // Skipped at the end of the file, where `line` is null. The loop tests each byte before it is
    // translated and stops at the first NUL, so whatever follows a NUL read from the file stays
    // untranslated.
    if (line != nullptr && target->codetable() != nullptr) {
        // Byte by byte, so that blanks at the end of a piece of a long line
        // stay as they are.
        for (char* p = line; *p != '\0'; ++p) {
            *p = DBCTranslateCharFromDataSourceS(target->codetable(), *p);
        }
    }
    return line;
}

int ks_fputs_s(const char* Buffer, std::FILE* File) {
    if (FILEDATA* remote = ks::stdio::FindRemote(File)) {
        return ks::stdio::RemotePuts(remote, Buffer);
    }
    std::optional<Target> target = Resolve(File);
    if (!target) {
        return -1;
    }
    // Must precede both std::fputs and the string_view, which need a real string.
    if (Buffer == nullptr) {
        errno = EINVAL;
        return -1;
    }
    // Text for a standard stream is written in one call and without translation.
    if (target->record == nullptr) {
        return std::fputs(Buffer, target->file);
    }
    std::string_view text(Buffer);
    // The loop below would not run for an empty text and would give 0, while callers are promised
    // 1.
    if (text.empty()) {
        return 1;
    }
    int result = 0;
    // Text is cut into pieces that fit `chunk`. With 600 characters, `at` takes the values 0, 255
    // and 510, and substr shortens the last piece, so 255, 255 and 90 characters are written.
    for (std::size_t at = 0; at < text.size(); at += kPutsPiece) {
        std::string_view piece = text.substr(at, kPutsPiece);
        char chunk[kPutsPiece + 1];
        // Byte by byte, as lines read: blanks that end a piece are text too.
        std::size_t length = 0;
        for (char c : piece) {
            // One byte gives one byte, so a full piece fills 255 places and the last one is left
            // for the terminator.
            chunk[length++] = DBCTranslateCharToDataSourceS(target->codetable(), c);
        }
        chunk[length] = '\0';
        result = std::fputs(chunk, target->file);
        // Pieces written before the failure stay written; the caller learns only that the text is
        // incomplete.
        if (result < 0) {
            return -1;
        }
    }
    // The value std::fputs gave for the last piece, which is non-negative here.
    return result;
}

int ks_fgetc_s(std::FILE* File) {
    if (FILEDATA* remote = ks::stdio::FindRemote(File)) {
        // The narrowing loses nothing, because the reply comes from a 32-bit long.
        return static_cast<int>(ks::stdio::RemoteHandleOnly(remote, ks::stdio::kStdIOGetc, -1));
    }
    std::optional<Target> target = Resolve(File);
    if (!target) {
        return -1;
    }
    return target->folds() ? ks::os::FoldedGetc(target->file) : std::fgetc(target->file);
}

int ks_fputc_s(int Character, std::FILE* File) {
    if (ks::stdio::FindRemote(File) != nullptr) {
        errno = EBADF;  // not offered by file servers
        return -1;
    }
    std::optional<Target> target = Resolve(File);
    return target ? std::fputc(Character, target->file) : -1;
}

int ks_ungetc_s(int Character, std::FILE* File) {
    if (FILEDATA* remote = ks::stdio::FindRemote(File)) {
        return ks::stdio::RemoteUngetc(remote, Character);
    }
    std::optional<Target> target = Resolve(File);
    return target ? std::ungetc(Character, target->file) : -1;
}

std::int64_t ks_ftell_s(std::FILE* File) {
    if (FILEDATA* remote = ks::stdio::FindRemote(File)) {
        return ks::stdio::RemoteHandleOnly(remote, ks::stdio::kStdIOTell, -1);
    }
    std::optional<Target> target = Resolve(File);
    return target ? ks::os::TellFile(target->file) : -1;
}

int ks_fseek_s(std::FILE* File, std::int64_t Offset, int Where) {
    if (FILEDATA* remote = ks::stdio::FindRemote(File)) {
        return ks::stdio::RemoteSeek(remote, Offset, Where);
    }
    std::optional<Target> target = Resolve(File);
    return target ? ks::os::SeekFile(target->file, Offset, Where) : -1;
}

int ks_fgetpos_s(std::FILE* File, ks_fpos_t* Pos) {
    if (FILEDATA* remote = ks::stdio::FindRemote(File)) {
        return ks::stdio::RemoteGetPos(remote, Pos);
    }
    std::optional<Target> target = Resolve(File);
    if (!target) {
        return 1;
    }
    // Checked after the lookup, so an unknown stream reports EBADF even when `Pos` is null as
    // well.
    if (Pos == nullptr) {
        errno = EINVAL;
        return 1;
    }
    // A failed tell returns before `Pos` is touched, so the caller's earlier image survives.
    std::int64_t position = ks::os::TellFile(target->file);
    if (position < 0) {
        return 1;
    }
    // Clears the whole image, so the 120 bytes after the 8-byte offset have a defined value. The
    // offset is copied in the machine's own byte order.
    std::memset(Pos, 0, sizeof(*Pos));
    Pos->count = sizeof(position);
    std::memcpy(Pos->elements, &position, sizeof(position));
    return 0;
}

int ks_feof_s(std::FILE* File) {
    if (FILEDATA* remote = ks::stdio::FindRemote(File)) {
        return static_cast<int>(ks::stdio::RemoteHandleOnly(remote, ks::stdio::kStdIOEof, 0));
    }
    // The lambda captures nothing and so converts to the plain function pointer that the helper
    // takes. An unknown stream gives 0, and only errno tells it from a stream that is not at its
    // end.
    return FileOnlyReturnsInt(
        File, [](std::FILE* file) { return std::feof(file); }, 0);
}

int ks_ferror_s(std::FILE* File) {
    if (FILEDATA* remote = ks::stdio::FindRemote(File)) {
        return static_cast<int>(ks::stdio::RemoteHandleOnly(remote, ks::stdio::kStdIOError, 0));
    }
    return FileOnlyReturnsInt(
        File, [](std::FILE* file) { return std::ferror(file); }, 0);
}

int ks_fflush_s(std::FILE* File) {
    if (FILEDATA* remote = ks::stdio::FindRemote(File)) {
        return static_cast<int>(ks::stdio::RemoteHandleOnly(remote, ks::stdio::kStdIOFlush, -1));
    }
    // Must come before the lookup below, which would treat null as a stream value. Streams on a
    // file server are not flushed by this, since the C library does not know them.
    if (File == nullptr) {
        // As fflush(NULL): every output stream of the process.
        return std::fflush(nullptr);
    }
    return FileOnlyReturnsInt(
        File, [](std::FILE* file) { return std::fflush(file); }, -1);
}

void ks_clearerr_s(std::FILE* File) {
    if (FILEDATA* remote = ks::stdio::FindRemote(File)) {
        ks::stdio::RemoteClearError(remote);
        return;
    }
    std::optional<Target> target = Resolve(File);
    if (target) {
        std::clearerr(target->file);
    }
}

int ks_fsetcp_s(const char* CodePageName, std::FILE* File) {
    if (FILEDATA* remote = ks::stdio::FindRemote(File)) {
        return ks::stdio::RemoteSetCodePage(remote, CodePageName);
    }
    std::optional<Target> target = Resolve(File);
    // A standard stream has no record in which a table could be kept.
    if (!target || target->record == nullptr) {
        return 1;
    }
    // A table that cannot be loaded leaves the stream's table as it was.
    DBCHANDLE table = DBCLoadTranslationTableS(CodePageName);
    if (table == nullptr) {
        errno = ENOENT;
        return 1;
    }
    // The table is looked up on every ks_fgets_s and ks_fputs_s call, so it takes effect with the
    // next line or text.
    target->record->local.hcodetable = table;
    // Loading may leave a number in errno even when it succeeds.
    errno = 0;
    return 0;
}

int ks_fldata_s(std::FILE* File, char* FileName, fldata_t* Info) {
    if (FILEDATA* remote = ks::stdio::FindRemote(File)) {
        return ks::stdio::RemoteFileData(remote, FileName, Info);
    }
    // Only a file server knows what to fill in.
    Resolve(File);
    // The lookup above runs only for its effect on errno, which becomes EBADF for an unknown
    // value.
    return 1;
}

int ks_fileno_s(std::FILE* File) {
    if (ks::stdio::FindRemote(File) != nullptr) {
        return kModuleDescriptor;
    }
    std::optional<Target> target = Resolve(File);
    if (!target) {
        return -1;
    }
    // Only a standard stream shows its real descriptor.
    return target->record == nullptr ? ks::os::FileDescriptor(target->file) : kModuleDescriptor;
}

int ks_fdelrec_s(std::FILE* File) {
    // When the lookup fails, its EBADF stands; EINVAL is set only for a stream it accepts.
    if (Resolve(File)) {
        errno = EINVAL;
    }
    return 1;
}

int ks_flocate_s(std::FILE*, const void*, int, int) {
    errno = EBADF;
    return -1;
}

int ks_fprintf_s(std::FILE* File, const char* Format, ...) {
    if (ks::stdio::FindRemote(File) != nullptr) {
        return 0;  // nothing is written on a file server
    }
    std::optional<Target> target = Resolve(File);
    if (!target) {
        return -1;
    }
    // Started only once the stream is known, so the early returns have no va_end to call. The
    // formatted text is written without the stream's code table.
    std::va_list arguments;
    va_start(arguments, Format);
    int result = std::vfprintf(target->file, Format, arguments);
    va_end(arguments);
    return result;
}
