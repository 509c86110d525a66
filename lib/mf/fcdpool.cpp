// File Control Descriptions at fixed addresses: blocks kept for life, reused by the same file.
#include "lib/mf/fcdpool.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <new>

namespace ks::mf {
namespace {

// Hands out FCD blocks from one process-wide pool and takes them back without freeing them.
// Acquiring builds a signature from name, layout and keys, looks under the mutex for an unused
// block with that signature, and makes a new one if there is none. Releasing only marks the block
// as unused, so its address stays tied to its signature.
struct Pool {
    std::mutex mutex;
    // Every block by its file's signature; `free` tells which are unused.
    std::multimap<std::string, std::unique_ptr<FcdBlock>> blocks;
    std::map<const FcdBlock*, bool> free;
};

// Never destroyed: blocks stay valid for the handler as long as the process.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

std::string Signature(std::string_view name, std::string_view layout,
                      const std::vector<KSBYTE_T>& keys) {
    std::string signature(name);
    // The zero byte marks where the name ends: without it, name "AB" with layout "C" would match
    // name "A" with layout "BC".
    signature += '\0';
    signature += layout;
    signature += '\0';
    signature.append(keys.begin(), keys.end());
    return signature;
}

}  // namespace

FcdBlock* AcquireFcdBlock(std::string_view name, std::string_view layout,
                          const std::vector<KSBYTE_T>& keys, std::size_t record_size) {
    Pool& pool = ThePool();
    try {
        const std::string signature = Signature(name, layout, keys);
        std::lock_guard lock(pool.mutex);
        FcdBlock* block = nullptr;
        auto [first, last] = pool.blocks.equal_range(signature);
        for (; first != last && block == nullptr; ++first) {
            if (pool.free[first->second.get()]) {
                block = first->second.get();
            }
        }
        if (block == nullptr) {
            block = pool.blocks.emplace(signature, std::make_unique<FcdBlock>())->second.get();
            block->name = name;
            block->keys = keys;
        }
        // At least one byte, so that recordaddress is not null for size 0. Resizing may move the
        // area, so the address is taken afterwards.
        block->record.resize(std::max<std::size_t>(record_size, 1));
        pool.free[block] = false;
        // Wipes what an earlier use left, so it must come before the addresses are set. Name and
        // keys are not touched on reuse, and their addresses stay the same.
        block->fcd = {};
        MFPtrToMfDataPtr(block->record.data(), &block->fcd.recordaddress);
        MFPtrToMfDataPtr(block->name.data(), &block->fcd.filenameaddress);
        MFPtrToMfDataPtr(block->keys.empty() ? nullptr : block->keys.data(),
                         &block->fcd.keydefaddress);
        return block;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void ReleaseFcdBlock(FcdBlock* block) {
    if (block != nullptr) {
        Pool& pool = ThePool();
        std::lock_guard lock(pool.mutex);
        pool.free[block] = true;
    }
}

}  // namespace ks::mf
