/*
 * Checks a byte store addressed by 32-bit positions, kept either in memory blocks or in a file,
 * first through the ks_vm calls and then through the DBC calls, which turn a short transfer into a
 * return code and a queue record. Pattern makes the data, Put and Get move it, and HasBlock looks
 * into the store's table, so a test can tell what was read from what was allocated. Tests share no
 * store: each makes its own and destroys it at the end. They also read the store's fields, so a
 * change of its layout reaches them as well as a change of its calls.
 */
#include "lib/base/containers/vmem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lib/dbc/messages/dbcvmem.h"
#include "tests/support/queue_records.h"

namespace {

using Bytes = std::vector<unsigned char>;
using ks::test::DrainQueue;
using ks::test::ScopedQueue;

constexpr std::uint32_t kBlock = ks::vmem::kBlockSize;

Bytes Pattern(std::size_t size, unsigned seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The values run from 1 to 251 and are never zero, so a written byte cannot pass for a
        // hole. Seed 1 starts 9, 140: (0 + 7 + 1) % 251 + 1, then (131 + 7 + 1) % 251 + 1.
        bytes[i] = static_cast<unsigned char>((i * 131 + seed * 7 + 1) % 251 + 1);
    }
    return bytes;
}

Bytes Get(KSVMEM vmem, std::uint32_t pos, std::uint32_t size, std::uint32_t* got = nullptr) {
    // The filler is not zero, so zeros in the result were put there by ks_vmget. The vector keeps
    // its full size after a short read; only the count in got tells of it.
    Bytes bytes(size, 0xAA);
    std::uint32_t n = ks_vmget(vmem, pos, size, bytes.data());
    if (got != nullptr) {
        *got = n;
    }
    return bytes;
}

std::uint32_t Put(KSVMEM vmem, std::uint32_t pos, const Bytes& bytes) {
    return ks_vmput(vmem, pos, static_cast<std::uint32_t>(bytes.size()), bytes.data());
}

bool HasBlock(KSVMEM vmem, int number) {
    // Asks the table directly, without a read through the store. Blocks are numbered from 1:
    // position pos lies in block pos / kBlock + 1.
    return ks_tbget(vmem->table, number) != nullptr;
}

TEST(VMem, WriteAcrossABlockBoundary) {
    KSVMEM vmem = ks_vmcreate(KS_VM_MEMORY);
    ASSERT_NE(vmem, nullptr);
    const Bytes data = Pattern(10, 1);
    // Five bytes end block 1 and five begin block 2.
    EXPECT_EQ(Put(vmem, kBlock - 5, data), 10u);
    EXPECT_EQ(vmem->blocks, 2);
    EXPECT_TRUE(HasBlock(vmem, 1));
    EXPECT_TRUE(HasBlock(vmem, 2));

    std::uint32_t got = 0;
    // Starts five bytes before the written range and ends five behind it, so zeros are expected on
    // both sides of the data, one side in each block.
    Bytes read = Get(vmem, kBlock - 10, 20, &got);
    EXPECT_EQ(got, 20u);
    Bytes expected(5, 0);
    expected.insert(expected.end(), data.begin(), data.end());
    expected.resize(20, 0);
    EXPECT_EQ(read, expected);
    ks_vmdestroy(vmem);
}

// Blocks are allocated where written only, and unwritten ranges cost
// nothing to read.
TEST(VMem, SparseWritesAllocateOnlyTheirBlocks) {
    KSVMEM vmem = ks_vmcreate(KS_VM_MEMORY);
    const Bytes data = Pattern(100, 2);
    EXPECT_EQ(Put(vmem, 40000, data), 100u);
    // The field holds the highest block number in use, not how many blocks exist: it is 3 here
    // although blocks 1 and 2 are absent.
    EXPECT_EQ(vmem->blocks, 3);
    EXPECT_FALSE(HasBlock(vmem, 1));
    EXPECT_FALSE(HasBlock(vmem, 2));
    EXPECT_TRUE(HasBlock(vmem, 3));
    EXPECT_EQ(Get(vmem, 0, 40000), Bytes(40000, 0)) << "never written";
    EXPECT_EQ(Get(vmem, 40000, 100), data);
    EXPECT_FALSE(HasBlock(vmem, 1)) << "reading allocated a block";
    ks_vmdestroy(vmem);
}

// A range that crosses the top of the 32-bit positions goes on beyond it: it
// never wraps round onto the bytes at position 0.
TEST(VMem, RangeCrossingTheTopOfThePositionsDoesNotWrap) {
    const std::uint32_t top = UINT32_MAX - 5;  // six bytes below 4 GB
    for (int type : {KS_VM_MEMORY, KS_VM_FILE}) {
        KSVMEM vmem = ks_vmcreate(type);
        ASSERT_NE(vmem, nullptr) << type;
        // Written first and longer than the six bytes that would wrap, so a wrapped write of the
        // high range would change it.
        const Bytes low = Pattern(16, 3);
        const Bytes high = Pattern(12, 4);
        ASSERT_EQ(Put(vmem, 0, low), 16u) << type;
        EXPECT_EQ(Put(vmem, top, high), 12u) << type;
        EXPECT_EQ(Get(vmem, top, 12), high) << type;
        EXPECT_EQ(Get(vmem, 0, 16), low) << type << ": position 0 was overwritten";
        if (type == KS_VM_MEMORY) {
            // The sum needs 64 bits: in 32 bits top + 12 would come to 6 and give block 1.
            EXPECT_EQ(vmem->blocks, static_cast<int>((std::uint64_t{top} + 12) / kBlock) + 1);
        }
        ks_vmdestroy(vmem);
    }
}

// File offsets beyond 2 GB need 64-bit positioning on every build.
TEST(VMem, FileStoreReachesPositionsBeyond2GB) {
    KSVMEM vmem = ks_vmcreate(KS_VM_FILE);
    ASSERT_NE(vmem, nullptr);
    struct Case {
        std::uint32_t pos;
        unsigned seed;
    };
    // The first range crosses 2 GB, with 16 bytes below it and 48 from it on. The last one goes
    // back to the start after the far writes, so positions need not ascend.
    const Case cases[] = {{0x7FFFFFF0u, 5}, {3000000000u, 6}, {0xFFFFFF00u, 7}, {100, 8}};
    for (const Case& c : cases) {
        EXPECT_EQ(Put(vmem, c.pos, Pattern(64, c.seed)), 64u) << c.pos;
    }
    // Reads begin only after the last write, and the seeds differ, so two positions that landed on
    // the same place in the file would show.
    for (const Case& c : cases) {
        EXPECT_EQ(Get(vmem, c.pos, 64), Pattern(64, c.seed)) << c.pos;
    }
    EXPECT_EQ(Get(vmem, 3000000000u - 64, 64), Bytes(64, 0)) << "a hole reads as zeros";
    ks_vmdestroy(vmem);
}

// Random overlapping writes and reads of both kinds against a plain byte
// vector, across many block boundaries.
TEST(VMem, RandomTransfersAgreeWithAByteVector) {
    for (int type : {KS_VM_MEMORY, KS_VM_FILE}) {
        KSVMEM vmem = ks_vmcreate(type);
        ASSERT_NE(vmem, nullptr);
        // The fixed seed gives both kinds the same sequence of steps, and a failing step number
        // can be reached again.
        std::mt19937 rng(4711);
        // Twelve blocks are enough: a position is at most 10 * kBlock - 1 and a size at most 2 *
        // kBlock, so no range ends beyond 12 * kBlock - 1.
        Bytes model(12 * kBlock, 0);
        std::uint32_t end = 0;  // of the bytes written so far
        for (int step = 0; step < 400; ++step) {
            const auto pos = static_cast<std::uint32_t>(rng() % (10 * kBlock));
            const auto size = static_cast<std::uint32_t>(rng() % (2 * kBlock) + 1);
            if (rng() % 2 == 0) {
                Bytes data = Pattern(size, step);
                ASSERT_EQ(Put(vmem, pos, data), size) << step;
                std::copy(data.begin(), data.end(), model.begin() + pos);
                end = std::max(end, pos + size);
                continue;
            }
            std::uint32_t got = 0;
            Bytes read = Get(vmem, pos, size, &got);
            // The file kind cannot read beyond its end; the memory kind
            // reads zeros there.
            if (type == KS_VM_FILE && pos + size > end) {
                // All or nothing: a range that starts before the end but runs past it also counts
                // 0, not the part that exists.
                ASSERT_EQ(got, 0u) << step;
                continue;
            }
            ASSERT_EQ(got, size) << step;
            ASSERT_TRUE(std::equal(read.begin(), read.end(), model.begin() + pos)) << step;
        }
        ks_vmdestroy(vmem);
    }
}

// Holes of a written block read as zeros: before its first write, between
// writes, behind its last write, and under a write that reaches back into
// them. Each case starts on memory the C library hands out dirty.
TEST(VMem, HolesOfWrittenBlocksReadAsZeros) {
    struct Write {
        std::uint32_t pos;
        std::uint32_t size;
    };
    struct Case {
        const char* name;
        std::vector<Write> writes;
    };
    const Case cases[] = {
        {"one write inside the block", {{100, 8}}},
        {"a later write leaves a hole", {{0, 16}, {9000, 32}}},
        {"an earlier write under the filled part", {{5000, 10}, {200, 10}}},
        {"a write across the boundary", {{kBlock - 4, 12}, {kBlock + 300, 4}}},
        {"a write reaching back into a hole", {{3000, 4}, {8000, 4}, {2000, 7000}}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i) {
            void* dirty = std::malloc(kBlock + 64);
            ASSERT_NE(dirty, nullptr);
            // A block taken from this memory and not cleared would show 0xEE where zeros are
            // expected.
            std::memset(dirty, 0xEE, kBlock + 64);
            std::free(dirty);
        }
        KSVMEM vmem = ks_vmcreate(KS_VM_MEMORY);
        ASSERT_NE(vmem, nullptr);
        // Three blocks, though no case writes beyond the second, so the single read at the end
        // runs over holes inside blocks and over a block that was never allocated.
        Bytes model(3 * kBlock, 0);
        unsigned seed = 1;
        for (const Write& w : c.writes) {
            const Bytes data = Pattern(w.size, seed++);
            ASSERT_EQ(Put(vmem, w.pos, data), w.size) << c.name;
            // Copied in the order of the writes, so the later one wins where they overlap: in the
            // last case bytes 2000 to 8999 replace both earlier writes.
            std::copy(data.begin(), data.end(), model.begin() + w.pos);
        }
        std::uint32_t got = 0;
        const Bytes read = Get(vmem, 0, static_cast<std::uint32_t>(model.size()), &got);
        EXPECT_EQ(got, model.size()) << c.name;
        EXPECT_TRUE(read == model) << c.name;
        ks_vmdestroy(vmem);
    }
}

TEST(VMem, OnlyTheTwoKindsAreCreated) {
    for (int type : {2, -1, 100}) {
        EXPECT_EQ(ks_vmcreate(type), nullptr) << type;
    }
    KSVMEM memory = ks_vmcreate(KS_VM_MEMORY);
    KSVMEM file = ks_vmcreate(KS_VM_FILE);
    EXPECT_EQ(memory->type, KS_VM_MEMORY);
    EXPECT_NE(memory->table, nullptr);
    EXPECT_EQ(memory->file, nullptr);
    EXPECT_EQ(file->type, KS_VM_FILE);
    EXPECT_NE(file->file, nullptr);
    // Destroying reports success as nonzero, the reverse of what a null store gives.
    EXPECT_NE(ks_vmdestroy(memory), 0);
    EXPECT_NE(ks_vmdestroy(file), 0);
}

// A null store transfers nothing and is not an error that stops the program; an empty transfer
// also counts 0, so the count alone does not tell the two apart.
TEST(VMem, NullStoreAndEmptyTransfers) {
    unsigned char byte = 0x55;
    EXPECT_EQ(ks_vmput(nullptr, 0, 1, &byte), 0u);
    EXPECT_EQ(ks_vmget(nullptr, 0, 1, &byte), 0u);
    EXPECT_EQ(ks_vmdestroy(nullptr), 0);
    KSVMEM vmem = ks_vmcreate(KS_VM_MEMORY);
    EXPECT_EQ(ks_vmput(vmem, 5, 0, &byte), 0u);
    EXPECT_EQ(vmem->blocks, 0) << "an empty write allocates nothing";
    EXPECT_EQ(ks_vmget(vmem, 5, 0, &byte), 0u);
    EXPECT_EQ(byte, 0x55);
    ks_vmdestroy(vmem);
}

TEST(DbcVMem, ShortTransfersAreReported) {
    ScopedQueue queue;
    KSVMEM file = DBCCreateVMemS(queue, KS_VM_FILE);
    ASSERT_NE(file, nullptr);
    const Bytes data = Pattern(100, 9);
    EXPECT_EQ(DBCPutVMemS(queue, file, 50, 100, data.data()), DBC_SUCCESS);
    Bytes read(100);
    EXPECT_EQ(DBCGetVMemS(queue, file, 50, 100, read.data()), DBC_SUCCESS);
    EXPECT_EQ(read, data);
    EXPECT_TRUE(DrainQueue(queue).empty());

    // The file ends at 150, so bytes 100 to 149 exist, yet the whole request is an error and
    // leaves exactly one record.
    EXPECT_EQ(DBCGetVMemS(queue, file, 100, 100, read.data()), DBC_ERROR) << "beyond the end";
    auto records = DrainQueue(queue);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, "HY001");
    EXPECT_EQ(records[0].code, DBC_ERROR);
    DBCDestroyVMemS(file);
}

TEST(DbcVMem, CreationFailureIsReported) {
    ScopedQueue queue;
    EXPECT_EQ(DBCCreateVMemS(queue, 2), nullptr);
    auto records = DrainQueue(queue);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, "HY001");
    // Destroying null is allowed, so a caller may pass on the result of a failed creation.
    DBCDestroyVMemS(nullptr);
}

TEST(DbcVMem, MemoryStoreReadsUnwrittenRangesWithoutError) {
    ScopedQueue queue;
    KSVMEM vmem = DBCCreateVMemS(queue, KS_VM_MEMORY);
    Bytes read(kBlock + 10, 0xAA);
    // Runs from the last five bytes of block 5 through block 6 to the first five of block 7, in a
    // store without a single block.
    EXPECT_EQ(DBCGetVMemS(queue, vmem, 5 * kBlock - 5, kBlock + 10, read.data()), DBC_SUCCESS);
    EXPECT_EQ(read, Bytes(kBlock + 10, 0));
    // Nothing asked and nothing moved is a success, and the null buffer is accepted with size 0.
    EXPECT_EQ(DBCPutVMemS(queue, vmem, 0, 0, nullptr), DBC_SUCCESS);
    EXPECT_TRUE(DrainQueue(queue).empty());
    DBCDestroyVMemS(vmem);
}

}  // namespace
