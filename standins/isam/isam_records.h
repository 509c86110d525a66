// The records of a data file held in memory by record number, side by side:
// record n's length (0: no record) and bytes in the n-th place of the
// longest record's length and 4 bytes more, so that reading records in
// record-number order reads memory in order, and reading one touches one
// place, not a block of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace ks::isam {

class RecordStore {
  public:
    // `width`: the longest record's length.
    explicit RecordStore(std::size_t width) : width_(width), place_(width + sizeof(Length)) {}

    std::size_t width() const { return width_; }
    // The record numbers held, from 1: present or not.
    std::uint32_t size() const { return size_; }
    // Holds record numbers up to `size`, those added without a record.
    void Resize(std::uint32_t size) {
        bytes_.resize(size * place_);
        size_ = size;
    }
    // Holds record numbers up to `size`, none with a record.
    void Clear(std::uint32_t size) {
        bytes_.assign(size * place_, '\0');
        size_ = size;
    }

    // Record `recnum`, none where it has none or lies beyond the size.
    std::optional<std::string_view> Get(std::uint32_t recnum) const {
        if (recnum == 0 || recnum > size_) {
            return std::nullopt;
        }
        const char* place = Place(recnum);
        Length length = 0;
        std::memcpy(&length, place, sizeof length);
        if (length == 0) {
            return std::nullopt;
        }
        return std::string_view(place + sizeof length, length);
    }
    // Makes `record` (1 to width() bytes) record `recnum`, within the size.
    void Put(std::uint32_t recnum, std::string_view record);
    void Drop(std::uint32_t recnum) { std::memset(Place(recnum), 0, sizeof(Length)); }

  private:
    using Length = std::uint32_t;
    const char* Place(std::uint32_t recnum) const { return bytes_.data() + (recnum - 1) * place_; }
    char* Place(std::uint32_t recnum) { return bytes_.data() + (recnum - 1) * place_; }

    std::size_t width_;
    std::size_t place_;
    std::uint32_t size_ = 0;
    std::vector<char> bytes_;
};

}  // namespace ks::isam
