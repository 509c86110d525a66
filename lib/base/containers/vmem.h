// Virtual memory: a byte store of arbitrary size for bulk data that should
// not live in ordinary heaps, addressed by byte positions. The memory kind
// keeps numbered blocks of kBlockSize bytes, allocated on first write, and
// reads never-written bytes as zeros (a block is cleared only up to where
// its writes reach: who reads a block in place reads only bytes written
// there); the file kind keeps the bytes in an
// anonymous temporary file that vanishes when the store is destroyed.
// A store takes no lock: one thread uses it at a time.
#pragma once

#include <cstdint>
#include <cstdio>

#include "lib/base/containers/table.h"
#include "lib/base/memory/heap.h"

namespace ks::vmem {

struct tagVMEMORY {
    KSHEAP heap;      // the store's own heap
    int blocks;       // highest block number allocated (memory kind)
    int type;         // KS_VM_MEMORY or KS_VM_FILE
    KSTABLE table;    // block number (from 1) to block (memory kind)
    std::FILE* file;  // the temporary file (file kind)
};
using VMEMORY = tagVMEMORY;
using PVMEMORY = tagVMEMORY*;

// Byte p lies in block p / kBlockSize + 1 at offset p % kBlockSize.
constexpr std::uint32_t kBlockSize = 16000;
constexpr KSSIZE_T kHeapSize = 1024;
// Block entries per area of the table: an area is zeroed when the first
// block of its range is written, so a store of a few blocks (the temporary
// table of one statement) clears 512 bytes, not kilobytes.
constexpr int kTableAreaEntries = 64;

}  // namespace ks::vmem

using KSVMEM = ks::vmem::tagVMEMORY*;

constexpr int KS_VM_MEMORY = 0;
constexpr int KS_VM_FILE = 1;

// A store of kind `Type` (KS_VM_MEMORY or KS_VM_FILE); null for another type
// or when memory or the temporary file cannot be had.
KSVMEM ks_vmcreate(int Type);
// Frees the blocks or closes (and so removes) the file; nonzero, 0 for null.
int ks_vmdestroy(KSVMEM VMemory);
// Writes `Size` bytes at `Pos`; the number of bytes written (0 for a null
// store). A range that runs past the top of the 32-bit positions goes on
// beyond it instead of wrapping to position 0. A memory store that cannot
// allocate a block stops there, keeping what it wrote before; a file store
// writes all or reports 0.
std::uint32_t ks_vmput(KSVMEM VMemory, std::uint32_t Pos, std::uint32_t Size, const void* pBuffer);
// Reads `Size` bytes at `Pos`; the number of bytes read. A memory store
// always reads all (zeros where nothing was written); a file store reads all
// or reports 0, for instance for a range beyond its end.
std::uint32_t ks_vmget(KSVMEM VMemory, std::uint32_t Pos, std::uint32_t Size, void* pBuffer);
