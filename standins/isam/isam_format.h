// The stand-in's two files. "<name>.idx" holds the file's description (record
// lengths and keys), written whole and replaced atomically. "<name>.dat"
// holds a header with a change counter and one slot per record number; a
// slot is written in one piece, header first in the same write, and counts
// only when its marker and checksum are right, so a writer killed in the
// middle leaves every completed record readable and the torn one absent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks::isam {

struct KeyPart {
    int start = 0;
    int length = 0;
    int type = 0;
    bool operator==(const KeyPart&) const = default;
};

struct KeySpec {
    bool duplicates = false;
    std::vector<KeyPart> parts;  // none: record-number order
    int length() const;
};

struct Layout {
    bool variable = false;
    int maxreclen = 0;
    int minreclen = 0;
    std::vector<KeySpec> keys;  // the primary key first
};

constexpr int kMaxRecordLength = 32767;
constexpr int kMaxKeyParts = 20;
constexpr int kMaxKeys = 64;

// Whether `key` fits records of `layout` (parts inside the fixed part).
bool KeyFits(const Layout& layout, const KeySpec& key);

std::string EncodeLayout(const Layout& layout);
// Null for anything but a whole, consistent description.
std::optional<Layout> DecodeLayout(std::string_view bytes);

// Data file: header, then slot n (record number n, from 1) at
// kDataHeaderSize + (n - 1) * SlotSize(layout). The header holds the change
// counter and the number of slots written whole: a slot is counted once its
// write has ended, so a file with fewer whole slots than counted lost
// records that were written (a cut or damaged file), while a slot torn by a
// writer that died before counting it is no loss.
constexpr std::uint64_t kDataHeaderSize = 64;
constexpr std::size_t kSlotHeaderSize = 16;
constexpr std::uint64_t kCounterOffset = 8;
constexpr std::uint64_t kSlotCountOffset = 16;
std::string EncodeDataHeader();
bool IsDataHeader(std::string_view bytes);
// The header's change counter, and the bytes at kCounterOffset that hold
// `counter`.
std::uint64_t CounterOf(std::string_view header);
std::string EncodeCounter(std::uint64_t counter);
// The number of slots the header counts as written whole.
std::uint32_t SlotCountOf(std::string_view header);
// The header bytes at kSlotCountOffset that count `slots`.
std::string EncodeSlotCount(std::uint32_t slots);

std::size_t SlotSize(const Layout& layout);
std::uint64_t SlotOffset(const Layout& layout, std::uint32_t recnum);

enum class SlotState { kLive, kDeleted, kEmpty };
// A slot holding `record` (live) or nothing (deleted), SlotSize bytes long.
std::string EncodeSlot(const Layout& layout, std::uint32_t recnum, std::string_view record,
                       SlotState state);
// Whether the slot holds the mark of a deleted record.
bool IsDeletedSlot(std::string_view slot);
// The record of a live slot; null for a deleted, empty, torn or foreign one.
std::optional<std::string_view> DecodeSlot(const Layout& layout, std::uint32_t recnum,
                                           std::string_view slot);

}  // namespace ks::isam
