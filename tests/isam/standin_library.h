// The stand-in C-ISAM library bound by name, with helpers that find it and
// build key descriptions and records.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/platform/cisam.h"
#include "lib/base/platform/process/process.h"
#include "standins/isam/isam_bound.h"

namespace ks::test {

// The file of a stand-in library beside the test program.
inline std::string StandinPath(std::string_view file_name) {
    std::string program = os::ProgramFileName();
    return program.substr(0, program.find_last_of("\\/") + 1) + std::string(file_name);
}

using StandinLibrary = ks::isam::BoundLibrary;

// The records the stand-in's tests write, of kStandinReclen bytes: id (4
// bytes), group (2 bytes), name. Written in this order, record numbers 1..5
// follow the list and the ids do not; by group: AA 0001; AB 0003, 0002; BA
// 0005; BB 0004 (duplicates in record-number order).
constexpr int kStandinReclen = 20;
inline constexpr const char* kStandinRows[] = {"0003ABcarol", "0001AAalice", "0005BAeve",
                                               "0002ABbob", "0004BBdave"};

// A key description of `parts` {start, length} pairs.
template <typename KeyDesc = cisam::keydesc>
KeyDesc MakeKeyDesc(std::vector<std::pair<int, int>> parts, bool duplicates = false) {
    KeyDesc key{};
    key.k_flags = static_cast<std::int16_t>(duplicates ? cisam::kDuplicates : 0);
    for (auto [start, length] : parts) {
        key.k_part[key.k_nparts++] = {static_cast<std::int16_t>(start),
                                      static_cast<std::int16_t>(length), 0};
        key.k_len = static_cast<std::int16_t>(key.k_len + length);
    }
    return key;
}

// `text` in a zero-padded buffer of `size` bytes.
inline std::vector<char> Record(std::string_view text, std::size_t size) {
    std::vector<char> record(size, '\0');
    std::memcpy(record.data(), text.data(), std::min(text.size(), size));
    return record;
}

// A call layer's init on construction, its term on destruction, so that a
// failed test leaves the instance unbound.
class Initialised {
  public:
    Initialised(int (*init)(), int (*term)()) : result_(init()), term_(term) {}
    ~Initialised() { term_(); }
    Initialised(const Initialised&) = delete;
    Initialised& operator=(const Initialised&) = delete;
    int result() const { return result_; }

  private:
    int result_;
    int (*term_)();
};

}  // namespace ks::test
