// The FCD's key-definition block: read at OPEN, written by the query-file operation.
#include "runtime/filehandler/layout/keydefs.h"

#include <algorithm>
#include <cstring>

#include "runtime/filehandler/tables/tableopen.h"

namespace ks::fh {

namespace {

// Converts between the key-definition block of an FCD and the keys of an open table. Reading
// checks the block's stated length before following its counts and offsets, and yields each key as
// flags and byte ranges. Writing sizes the block first, then fills definitions and components side
// by side, and puts the total length and key count in last. The query operation copies such a
// block to the caller's area and describes the table as an indexed file with records of one
// length.
constexpr mf::FileStatus kNoTable = mf::FileStatus::Nine(161);
// Global part: length at 0, key count at 6. Key definition: components at
// 0, first component at 2, flags at 4. Component: offset at 2, length at 6.
constexpr size_t kCountAt = 6;
constexpr size_t kFlagsAt = 4;
constexpr size_t kComponentOffsetAt = 2;
constexpr size_t kComponentLengthAt = 6;

// Fills from the last byte backwards, so 0x0123 in 2 bytes becomes 01 23. Higher bits that do not
// fit are dropped, so the caller must keep the value in range.
void Put(KSBYTE_T* at, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        at[i] = static_cast<KSBYTE_T>(value & 0xFF);
        value >>= 8;
    }
}

std::uint32_t Get(const KSBYTE_T* at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = (value << 8) | at[i];
    }
    return value;
}

}  // namespace

// Joining makes differently split keys comparable: {0,5} then {5,3} becomes {0,8}. Only the last
// range is looked at, so {5,3} then {0,5} stays two ranges and the key order is kept.
void AppendRange(std::vector<ByteRange>& ranges, ByteRange range) {
    if (!ranges.empty() && ranges.back().offset + ranges.back().length == range.offset) {
        ranges.back().length += range.length;
    } else {
        ranges.push_back(range);
    }
}

std::optional<std::vector<FcdKey>> ReadKeyDefinitions(const KSBYTE_T* block) {
    if (block == nullptr) {
        return std::nullopt;
    }
    std::uint32_t length = Get(block, 2);
    std::uint32_t count = Get(block + kCountAt, 2);
    // Makes sure that all definitions lie inside the stated length before the loop reads them: two
    // keys need 14 + 2 * 16 = 46 bytes.
    if (length < kGlobalKeyInfoSize + count * kKeyDefinitionSize) {
        return std::nullopt;
    }
    std::vector<FcdKey> keys;
    for (std::uint32_t i = 0; i < count; ++i) {
        const KSBYTE_T* definition = block + kGlobalKeyInfoSize + i * kKeyDefinitionSize;
        std::uint32_t components = Get(definition, 2);
        std::uint32_t first = Get(definition + 2, 2);
        // The first component is given as an offset from the start of the block, so the end of the
        // key's components is compared with the whole length.
        if (first + components * kComponentSize > length) {
            return std::nullopt;
        }
        FcdKey key{definition[kFlagsAt], {}};
        for (std::uint32_t c = 0; c < components; ++c) {
            const KSBYTE_T* component = block + first + c * kComponentSize;
            key.components.push_back(
                {Get(component + kComponentOffsetAt, 4), Get(component + kComponentLengthAt, 4)});
        }
        keys.push_back(std::move(key));
    }
    return keys;
}

std::optional<std::vector<KSBYTE_T>> KeyDefinitionBlock(const FHFILE& table) {
    size_t components = 0;
    for (const FHKEY& key : table.keys) {
        components += key.columns.size();
    }
    size_t size =
        kGlobalKeyInfoSize + kKeyDefinitionSize * table.keys.size() + kComponentSize * components;
    std::vector<KSBYTE_T> block(size, 0);
    // Components start behind the last definition. With keys of two columns and one column the
    // block has 14 + 32 + 30 = 76 bytes, and the components start at 46 and 66.
    size_t next = kGlobalKeyInfoSize + kKeyDefinitionSize * table.keys.size();
    for (size_t k = 0; k < table.keys.size(); ++k) {
        const FHKEY& key = table.keys[k];
        KSBYTE_T* definition = block.data() + kGlobalKeyInfoSize + k * kKeyDefinitionSize;
        Put(definition, static_cast<std::uint32_t>(key.columns.size()), 2);
        Put(definition + 2, static_cast<std::uint32_t>(next), 2);
        // The first key in table.keys is marked as the prime key, so the order of that list
        // matters.
        definition[kFlagsAt] =
            static_cast<KSBYTE_T>((key.non_unique ? kKeyDuplicates : 0) | (k == 0 ? kKeyPrime : 0));
        for (std::uint16_t column : key.columns) {
            if (column >= table.fields.size()) {
                return std::nullopt;
            }
            const FHFIELD& field = table.fields[column];
            Put(block.data() + next + kComponentOffsetAt, field.offset, 4);
            Put(block.data() + next + kComponentLengthAt, field.length, 4);
            next += kComponentSize;
        }
    }
    // A size above 0xFFFF would be cut off in this 2-byte field; QueryTableFile refuses such a
    // block before copying it.
    Put(block.data(), static_cast<std::uint32_t>(size), 2);
    Put(block.data() + kCountAt, static_cast<std::uint32_t>(table.keys.size()), 2);
    return block;
}

mf::FileStatus QueryTableFile(const FHFILE& table, mf::Fcd& fcd) {
    // Without a key-definition area the block is skipped, and only the record description is
    // written.
    if (KSBYTE_T* address = fcd.keydefaddress()) {
        auto block = KeyDefinitionBlock(table);
        if (!block || block->size() > 0xFFFF) {
            return kNoTable;
        }
        // A caller that says how large its area is gets no more than that.
        std::uint32_t capacity = Get(address, 2);
        // Zero means that the caller states no size; its area must then hold the whole block. The
        // value has to be read before the copy, which overwrites it with the block's length.
        if (capacity != 0 && capacity < block->size()) {
            return kNoTable;
        }
        std::memcpy(address, block->data(), block->size());
    }
    // The refusals come earlier, so a refused query leaves these FCD fields unchanged.
    fcd.set_organization(mf::kOrganizationIndexed);
    fcd.set_fileformat(3);
    fcd.set_maxreclength(table.record_length);
    fcd.set_minreclength(table.record_length);
    fcd.set_recordingmode(0);
    fcd.set_reladdroffset(0);
    fcd.set_datacompress(0);
    return mf::FileStatus::Of("00");
}

}  // namespace ks::fh
