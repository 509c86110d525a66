// Temporary indexed files: the process-wide list of files, create, delete,
// open and close.

#include "lib/files/tempindex/tempindex.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "lib/base/platform/files/filepath.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/dbctree.h"
#include "lib/dbc/messages/dbcvmem.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/files/tempindex/tempindex_access.h"
#include "lib/files/tempindex/tempindex_file.h"

namespace ks::files::temp {

File::~File() {
    for (Key& key : keys) {
        DBCCloseTreeS(key.cursor);
        DBCDestroyTreeS(key.tree);
    }
    DBCDestroyVMemS(vmem);
    DBCDestroyHeapS(heap);
}

namespace {

// The files of the process. The lock guards the list and every file's
// handle list; a file's own lock is always taken after it.
struct FileList {
    std::mutex lock;
    std::vector<std::unique_ptr<File>> files;
    std::uint64_t serials = 0;  // files made so far
};

FileList& Files() {
    static FileList list;
    return list;
}

bool EmptyName(const KSTCHAR_T* name) {
    return name == nullptr || DBCStrLenS(name, DBC_NTS) == 0;
}

void RegisterError(DBCHANDLE queue, const KSTCHAR_T* text, const KSTCHAR_T* name = nullptr) {
    DBCRegisterMsgS(queue, "HY000", -1, DBC_ERROR, text, name);
}

// The file of `name`: as spelt, else by its path key (`key`, or made here
// when null).
std::vector<std::unique_ptr<File>>::iterator Find(const KSTCHAR_T* name,
                                                  const std::string* key = nullptr) {
    auto& files = Files().files;
    // A name spelt as at its creation is found without taking paths apart.
    const std::string_view spelt(name);
    auto found =
        std::find_if(files.begin(), files.end(),
                     [spelt](const std::unique_ptr<File>& file) { return file->name == spelt; });
    if (found != files.end()) {
        return found;
    }
    const std::string made = key == nullptr ? ks::os::PathKey(name) : std::string();
    const std::string& wanted = key == nullptr ? made : *key;
    return std::find_if(files.begin(), files.end(), [&wanted](const std::unique_ptr<File>& file) {
        return file->path_key == wanted;
    });
}

// The trees of the file's keys, each with the file's own cursor, in the
// file's heap; false with the queue's report.
bool MakeTrees(DBCHANDLE queue, File& file) {
    for (Key& key : file.keys) {
        key.tree = DBCCreateTreeS(queue, file.heap, ks::tree::kAllowDuplicates, &key, CompareNodes);
        key.cursor = key.tree == nullptr ? nullptr : DBCOpenTreeS(queue, key.tree);
        if (key.cursor == nullptr) {
            return false;
        }
    }
    return true;
}

// A position of the handle on every key's tree; none when a cursor cannot
// be made.
bool OpenCursors(DBCHANDLE queue, File& file, Handle& handle) {
    for (Key& key : file.keys) {
        KSHANDLE cursor = DBCOpenTreeS(queue, key.tree);
        if (cursor == nullptr) {
            CloseKeyPositions(handle.keypostable);
            return false;
        }
        handle.keypostable.push_back(KEYPOS{&key, cursor});
    }
    return true;
}

// The bytes of a file's heap, which holds the trees of its keys alone: a
// file without keys takes a small one.
KSSIZE_T HeapSizeOf(const Layout& layout) {
    constexpr KSSIZE_T kKeylessHeap = 1024;
    return layout.keys.empty() ? kKeylessHeap : static_cast<KSSIZE_T>(layout.heap_size);
}

// A new file with its heap, store and trees, or null with the queue's report.
std::unique_ptr<File> MakeFile(DBCHANDLE queue, const KSTCHAR_T* name, std::string path_key,
                               Layout layout) {
    auto file = std::unique_ptr<File>(new (std::nothrow) File);
    if (file == nullptr) {
        return nullptr;
    }
    file->name = name;
    file->path_key = std::move(path_key);
    file->layout = std::move(layout);
    file->left.resize(file->layout.reclen);
    file->right.resize(file->layout.reclen);
    file->heap = DBCCreateHeapS(queue, HeapSizeOf(file->layout));
    file->vmem = DBCCreateVMemS(queue, file->layout.type);
    file->keys.resize(file->layout.keys.size());
    if (file->heap == nullptr || file->vmem == nullptr) {
        return nullptr;
    }
    for (std::size_t i = 0; i < file->keys.size(); ++i) {
        Key& key = file->keys[i];
        key.file = file.get();
        key.layout = file->layout.keys[i];
        key.span_begin = file->layout.reclen;
        for (const Component& c : key.layout.components) {
            key.span_begin = std::min(key.span_begin, c.offset);
            key.span_end = std::max(key.span_end, c.offset + c.length);
        }
        key.lone_integer =
            key.layout.components.size() == 1 && IsInteger(key.layout.components.front().type);
    }
    return MakeTrees(queue, *file) ? std::move(file) : nullptr;
}

}  // namespace

void CloseKeyPositions(std::vector<KEYPOS>& keypostable) {
    for (KEYPOS& position : keypostable) {
        DBCCloseTreeS(position.recpos);
    }
    keypostable.clear();
}

}  // namespace ks::files::temp

using namespace ks::files::temp;

namespace {

// How many attribute texts a file remembers as describing it.
constexpr std::size_t kKnownAttributesMax = 4;

// Whether `attributes` describe `file` as created; a text seen before is not
// parsed again.
bool VerifyAttributes(DBCHANDLE queue, File& file, const KSTCHAR_T* attributes,
                      const KSTCHAR_T* name) {
    const std::string_view text = attributes != nullptr ? attributes : "";
    if (std::find(file.known_attributes.begin(), file.known_attributes.end(), text) !=
        file.known_attributes.end()) {
        return true;
    }
    Layout layout;
    if (!ParseLayout(queue, attributes, name, layout)) {
        return false;
    }
    if (!SameShape(layout, file.layout)) {
        RegisterError(queue, "Invalid file attributes ", name);
        return false;
    }
    if (file.known_attributes.size() < kKnownAttributesMax) {
        file.known_attributes.emplace_back(text);
    }
    return true;
}

}  // namespace

DBCRETURN TEMPCreateFileS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName,
                          const KSTCHAR_T* Attributes) {
    if (EmptyName(FileName)) {
        RegisterError(hMsgQueue, "Invalid file name ");
        return DBCGetMsgCodeS(hMsgQueue);
    }
    Layout layout;
    if (!ParseLayoutOnce(hMsgQueue, Attributes, FileName, layout)) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    std::lock_guard<std::mutex> lock(Files().lock);
    std::string path_key = ks::os::PathKey(FileName);
    if (Find(FileName, &path_key) != Files().files.end()) {
        RegisterError(hMsgQueue, "File already exists ", FileName);
        return DBCGetMsgCodeS(hMsgQueue);
    }
    std::unique_ptr<File> file =
        MakeFile(hMsgQueue, FileName, std::move(path_key), std::move(layout));
    if (file != nullptr) {
        file->serial = ++Files().serials;
        file->known_attributes.emplace_back(Attributes != nullptr ? Attributes : "");
        Files().files.push_back(std::move(file));
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN TEMPDeleteFileS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName) {
    if (EmptyName(FileName)) {
        RegisterError(hMsgQueue, "Invalid file name ");
        return DBCGetMsgCodeS(hMsgQueue);
    }
    std::lock_guard<std::mutex> lock(Files().lock);
    auto found = Find(FileName);
    if (found == Files().files.end()) {
        RegisterError(hMsgQueue, "File not found ", FileName);
    } else if (!(*found)->handles.empty()) {
        RegisterError(hMsgQueue, "Access denied ", FileName);
    } else {
        Files().files.erase(found);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCHANDLE TEMPOpenFileS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName, const KSTCHAR_T*,
                        const KSTCHAR_T* Attributes) {
    const KSTCHAR_T* name = FileName == nullptr ? "" : FileName;
    std::lock_guard<std::mutex> list_lock(Files().lock);
    auto found = Find(name);
    if (found == Files().files.end()) {
        RegisterError(hMsgQueue, "File not found ", name);
        return nullptr;
    }
    File& file = **found;
    if (!VerifyAttributes(hMsgQueue, file, Attributes, name)) {
        return nullptr;
    }
    auto handle = std::unique_ptr<Handle>(new (std::nothrow) Handle);
    if (handle == nullptr) {
        ks::dbc::RegisterNoMemory(hMsgQueue);
        return nullptr;
    }
    handle->file = &file;
    handle->temprec.resize(file.slot_size());
    std::lock_guard<std::mutex> file_lock(file.lock);
    handle->generation = file.generation;
    if (!OpenCursors(hMsgQueue, file, *handle)) {
        return nullptr;
    }
    file.handles.insert(handle.get());
    return handle.release();
}

DBCRETURN TEMPCloseFileS(DBCHANDLE hMsgQueue, DBCHANDLE hFile) {
    auto* handle = static_cast<Handle*>(hFile);
    if (handle == nullptr || handle->file == nullptr) {
        RegisterError(hMsgQueue, "Invalid file handle ");
        return DBCGetMsgCodeS(hMsgQueue);
    }
    File& file = *handle->file;
    std::lock_guard<std::mutex> list_lock(Files().lock);
    file.handles.erase(handle);
    {
        std::lock_guard<std::mutex> file_lock(file.lock);
        CloseKeyPositions(handle->keypostable);
    }
    delete handle;
    return DBCGetMsgCodeS(hMsgQueue);
}

bool TEMPStampFileS(const KSTCHAR_T* FileName, std::uint64_t& Serial, std::uint64_t& Changes) {
    if (EmptyName(FileName)) {
        return false;
    }
    std::lock_guard<std::mutex> list_lock(Files().lock);
    auto found = Find(FileName);
    if (found == Files().files.end()) {
        return false;
    }
    File& file = **found;
    std::lock_guard<std::mutex> file_lock(file.lock);
    Serial = file.serial;
    Changes = file.changes;
    return true;
}

bool TEMPStampHandleS(DBCHANDLE hFile, std::uint64_t& Serial, std::uint64_t& Changes) {
    const auto* handle = static_cast<const Handle*>(hFile);
    if (handle == nullptr || handle->file == nullptr) {
        return false;
    }
    // An open handle keeps its file from being deleted; the count is one
    // the file had at a moment of the call, as under the lock.
    const File& file = *handle->file;
    Serial = file.serial;
    Changes = file.changes.load(std::memory_order_acquire);
    return true;
}

DBCRETURN TEMPEmptyFileS(DBCHANDLE hMsgQueue, DBCHANDLE hFile) {
    std::lock_guard<std::mutex> list_lock(Files().lock);
    Access access(hMsgQueue, hFile);
    if (!access) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    File& file = access.file();
    ++file.changes;
    if (file.size == 0) {
        // Nothing written since the file was made or last emptied: its
        // trees are empty already, only the handles lose their places.
        for (Handle* handle : file.handles) {
            handle->readkey = 0;
            handle->positioned = false;
            handle->start = false;
        }
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // The trees go with the heap they live in, and every cursor on them.
    for (Handle* handle : file.handles) {
        CloseKeyPositions(handle->keypostable);
    }
    for (Key& key : file.keys) {
        DBCCloseTreeS(key.cursor);
        DBCDestroyTreeS(key.tree);
        key.cursor = nullptr;
        key.tree = nullptr;
    }
    DBCDestroyHeapS(file.heap);
    file.heap = DBCCreateHeapS(hMsgQueue, HeapSizeOf(file.layout));
    // Without trees a handle has no cursors, and its keyed reads are refused.
    const bool trees = file.heap != nullptr && MakeTrees(hMsgQueue, file);
    file.size = 0;
    file.indexed_size = 0;
    file.record_count = 0;
    file.delete_count = 0;
    ++file.generation;
    for (Handle* handle : file.handles) {
        handle->readkey = 0;
        handle->positioned = false;
        handle->start = false;
        handle->generation = file.generation;
        if (trees) {
            OpenCursors(hMsgQueue, file, *handle);
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

namespace ks::files {

// Temporary files have no initialisation, no record count and no probe; their
// delete takes the name alone.
constexpr BackEnd kTempBackEnd = {nullptr,
                                  nullptr,
                                  nullptr,
                                  TEMPOpenFileS,
                                  TEMPCloseFileS,
                                  TEMPCreateFileS,
                                  [](DBCHANDLE queue, const KSTCHAR_T* name, const KSTCHAR_T*) {
                                      return TEMPDeleteFileS(queue, name);
                                  },
                                  TEMPReadFirstS,
                                  TEMPReadNextS,
                                  TEMPStartS,
                                  TEMPReadRandomS,
                                  TEMPWriteS,
                                  TEMPRewriteCurrentS,
                                  TEMPDeleteCurrentS,
                                  TEMPReleaseS,
                                  nullptr,
                                  nullptr,
                                  nullptr};

}  // namespace ks::files
