// What the record operations of the temporary files share: the checked and
// locked access to a handle, slots, and the probe of a key's comparison.
#pragma once

#include <cstdint>
#include <mutex>

#include "lib/files/tempindex/tempindex_file.h"

namespace ks::files::temp {

constexpr KSBYTE_T kDeletedBit = 0x01;

// Checks a handle ("Invalid file handle ") and holds its file's lock.
class Access {
  public:
    Access(DBCHANDLE queue, DBCHANDLE hFile);
    explicit operator bool() const { return handle_ != nullptr; }
    Handle& handle() { return *handle_; }
    File& file() { return *handle_->file; }
    // True when `key` names a key of the file; else "Invalid file key " and
    // the number.
    bool UseKey(std::int64_t key);

  private:
    DBCHANDLE queue_;
    Handle* handle_ = nullptr;
    std::unique_lock<std::mutex> lock_;
};

// The address of block `index` (from 0) of the file's memory store, kept in
// the file for later calls; null for a block never written.
const KSBYTE_T* BlockAt(File& file, std::uint32_t index);

// The `size` (> 0) bytes of the store from `begin`, in place when the store
// keeps them in memory within one written block; else null.
inline const KSBYTE_T* BytesInPlace(File& file, std::uint32_t begin, std::uint32_t size) {
    constexpr std::uint32_t kBlock = ks::vmem::kBlockSize;
    const std::uint32_t index = begin / kBlock;
    if (file.vmem->type != KS_VM_MEMORY || index != (begin + size - 1) / kBlock) {
        return nullptr;
    }
    const KSBYTE_T* block = index < file.blocks.size() && file.blocks[index] != nullptr
                                ? file.blocks[index]
                                : BlockAt(file, index);
    return block != nullptr ? block + begin % kBlock : nullptr;
}

// Reads the slot at `position` (indicator and record); false with "HY001".
bool ReadSlot(DBCHANDLE queue, File& file, std::uint32_t position, KSBYTE_T* slot);
// Copies the handle's record to the caller.
void Deliver(const Handle& handle, std::uint32_t* length, void* record);
// Places the cursor of the handle's key on its current record again when
// elements left the trees since it last moved.
void Replace(Handle& handle);

// Sets a key's probe for the searches and inserts of one operation.
class ProbeScope {
  public:
    ProbeScope(Key& key, std::uint32_t keylen, const void* record, RECDESC probe = kProbe)
        : key_(key) {
        key.context = {keylen, probe, static_cast<const KSBYTE_T*>(record)};
    }
    ~ProbeScope() { key_.context = RECCONTEXT{}; }
    ProbeScope(const ProbeScope&) = delete;
    ProbeScope& operator=(const ProbeScope&) = delete;

  private:
    Key& key_;
};

}  // namespace ks::files::temp
