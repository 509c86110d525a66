// Virtual memory: a byte store in zero-read blocks of memory or in an anonymous temporary file.
#include "lib/base/containers/vmem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "lib/base/platform/entryguard.h"
#include "lib/base/platform/files/stdfile.h"
#include "lib/base/platform/files/tempfile.h"

namespace {

using ks::vmem::kBlockSize;

// Calls `copy(block number, offset in the block, length, bytes done before)`
// for each piece of the range in one block, in order, while it returns true;
// the number of bytes of the pieces it accepted. Positions are counted in
// 64 bits, so a range that crosses the top of the 32-bit positions goes on
// into the blocks above instead of wrapping round to block 1.
template <typename Copy>
std::uint32_t ForEachPiece(std::uint32_t pos, std::uint32_t size, Copy copy) {
    std::uint64_t at = pos;
    const std::uint64_t end = at + size;
    std::uint32_t done = 0;
    while (at < end) {
        const int number = static_cast<int>(at / kBlockSize) + 1;
        const auto offset = static_cast<std::uint32_t>(at % kBlockSize);
        const auto length =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(end - at, kBlockSize - offset));
        if (!copy(number, offset, length, done)) {
            break;
        }
        done += length;
        at += length;
    }
    return done;
}

// A memory block keeps, behind its kBlockSize bytes, how many of its first
// bytes hold what was written (or zeros for the holes before a write): a new
// block is not cleared as a whole, only up to where a write reaches.
constexpr std::size_t kBlockAllocation = kBlockSize + sizeof(std::uint32_t);

std::uint32_t FilledBytes(const unsigned char* block) {
    std::uint32_t filled = 0;
    std::memcpy(&filled, block + kBlockSize, sizeof filled);
    return filled;
}

void SetFilledBytes(unsigned char* block, std::uint32_t filled) {
    std::memcpy(block + kBlockSize, &filled, sizeof filled);
}

// The block of `number`, allocated with nothing filled and entered in the
// table when it is missing; null when that fails.
unsigned char* BlockForWriting(KSVMEM vmem, int number) {
    auto* block = static_cast<unsigned char*>(ks_tbget(vmem->table, number));
    if (block != nullptr) {
        return block;
    }
    block = static_cast<unsigned char*>(std::malloc(kBlockAllocation));
    if (block == nullptr) {
        return nullptr;
    }
    SetFilledBytes(block, 0);
    if (ks_tbput(vmem->table, number, block) == 0) {
        std::free(block);
        return nullptr;
    }
    vmem->blocks = std::max(vmem->blocks, number);
    return block;
}

// Writes `length` bytes at `offset` of `block`, zeroing the hole between
// its filled bytes and the write.
void WriteInBlock(unsigned char* block, std::uint32_t offset, std::uint32_t length,
                  const unsigned char* bytes) {
    const std::uint32_t filled = FilledBytes(block);
    if (offset > filled) {
        std::memset(block + filled, 0, offset - filled);
    }
    std::memcpy(block + offset, bytes, length);
    SetFilledBytes(block, std::max(filled, offset + length));
}

// Reads `length` bytes at `offset` of `block` (null: never written), zeros
// beyond its filled bytes.
void ReadFromBlock(const unsigned char* block, std::uint32_t offset, std::uint32_t length,
                   unsigned char* bytes) {
    const std::uint32_t filled = block != nullptr ? FilledBytes(block) : 0;
    const std::uint32_t held = offset < filled ? std::min(length, filled - offset) : 0;
    if (held > 0) {
        std::memcpy(bytes, block + offset, held);
    }
    std::memset(bytes + held, 0, length - held);
}

enum class Direction { kIntoStore, kOutOfStore };

// Copies `size` bytes between `bytes` and the store at `pos`; the number
// copied. A file store copies all or nothing; a memory store reads
// never-written pieces as zeros and stops writing where a block cannot be
// had.
std::uint32_t Transfer(KSVMEM vmem, std::uint32_t pos, std::uint32_t size, unsigned char* bytes,
                       Direction direction) {
    if (vmem == nullptr || size == 0) {
        return 0;
    }
    const bool writing = direction == Direction::kIntoStore;
    if (vmem->type == KS_VM_FILE) {
        std::FILE* file = vmem->file;
        bool whole =
            ks::os::SeekFile(file, pos, SEEK_SET) == 0 &&
            (writing ? std::fwrite(bytes, size, 1, file) : std::fread(bytes, size, 1, file)) == 1;
        return whole ? size : 0;
    }
    return ForEachPiece(
        pos, size, [&](int number, std::uint32_t offset, std::uint32_t length, std::uint32_t done) {
            if (!writing) {
                ReadFromBlock(static_cast<const unsigned char*>(ks_tbget(vmem->table, number)),
                              offset, length, bytes + done);
                return true;
            }
            unsigned char* block = BlockForWriting(vmem, number);
            if (block == nullptr) {
                return false;
            }
            WriteInBlock(block, offset, length, bytes + done);
            return true;
        });
}

}  // namespace

KSVMEM ks_vmcreate(int Type) {
    if (Type != KS_VM_MEMORY && Type != KS_VM_FILE) {
        return nullptr;
    }
    KSHEAP heap = ks_hpcreate(ks::vmem::kHeapSize);
    if (heap == nullptr) {
        return nullptr;
    }
    auto* vmem = static_cast<KSVMEM>(ks_hpalloc(heap, sizeof(ks::vmem::VMEMORY)));
    if (vmem != nullptr) {
        *vmem = {heap, 0, Type, nullptr, nullptr};
        if (Type == KS_VM_MEMORY) {
            vmem->table = ks_tbcreate(heap, ks::vmem::kTableAreaEntries);
        } else {
            // Naming the file allocates.
            vmem->file = ks::GuardEntry(nullptr, [] { return ks::os::OpenAnonymousTempFile(); });
        }
    }
    if (vmem == nullptr || (vmem->table == nullptr && vmem->file == nullptr)) {
        ks_hpdestroy(heap);
        return nullptr;
    }
    return vmem;
}

int ks_vmdestroy(KSVMEM VMemory) {
    if (VMemory == nullptr) {
        return 0;
    }
    if (VMemory->type == KS_VM_MEMORY) {
        for (int number = 1; number <= VMemory->blocks; ++number) {
            std::free(ks_tbget(VMemory->table, number));
        }
    } else {
        std::fclose(VMemory->file);
    }
    return ks_hpdestroy(VMemory->heap);
}

std::uint32_t ks_vmput(KSVMEM VMemory, std::uint32_t Pos, std::uint32_t Size, const void* pBuffer) {
    // A write only reads from the caller's bytes.
    auto* bytes = const_cast<unsigned char*>(static_cast<const unsigned char*>(pBuffer));
    return Transfer(VMemory, Pos, Size, bytes, Direction::kIntoStore);
}

std::uint32_t ks_vmget(KSVMEM VMemory, std::uint32_t Pos, std::uint32_t Size, void* pBuffer) {
    return Transfer(VMemory, Pos, Size, static_cast<unsigned char*>(pBuffer),
                    Direction::kOutOfStore);
}
