// The stand-in C-ISAM library bound by name, as a caller outside this
// system binds it, with helpers that build key descriptions and records.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/cisam.h"
#include "lib/base/dynlib.h"
#include "lib/base/process.h"

namespace ks::test {

// The file of a stand-in library beside the test program.
inline std::string StandinPath(std::string_view file_name) {
    std::string program = os::ProgramFileName();
    return program.substr(0, program.find_last_of("\\/") + 1) + std::string(file_name);
}

struct StandinLibrary {
    os::DynamicLibrary library;
    int (*isbuild)(char*, int, void*, int) = nullptr;
    int (*isopen)(char*, int) = nullptr;
    int (*isclose)(int) = nullptr;
    int (*iserase)(char*) = nullptr;
    int (*isaddindex)(int, void*) = nullptr;
    int (*isindexinfo)(int, void*, int) = nullptr;
    int (*isstart)(int, void*, int, char*, int) = nullptr;
    int (*isread)(int, char*, int) = nullptr;
    int (*iswrite)(int, char*) = nullptr;
    int (*isrewrite)(int, char*) = nullptr;
    int (*isrewcurr)(int, char*) = nullptr;
    int (*isrewrec)(int, int, char*) = nullptr;
    int (*isdelete)(int, char*) = nullptr;
    int (*isdelcurr)(int) = nullptr;
    int (*isdelrec)(int, int) = nullptr;
    int (*isrelease)(int) = nullptr;
    int (*islock)(int) = nullptr;
    int (*isunlock)(int) = nullptr;
    int* iserrno = nullptr;
    int* isrecnum = nullptr;
    int* isreclen = nullptr;
    char* isstat1 = nullptr;

    // Loads the file and binds every name; false when any is missing.
    bool Bind(const std::string& file) {
        if (!library.Load(file)) {
            return false;
        }
        Get(isbuild, "isbuild"), Get(isopen, "isopen"), Get(isclose, "isclose");
        Get(iserase, "iserase"), Get(isaddindex, "isaddindex"), Get(isindexinfo, "isindexinfo");
        Get(isstart, "isstart"), Get(isread, "isread"), Get(iswrite, "iswrite");
        Get(isrewrite, "isrewrite"), Get(isrewcurr, "isrewcurr"), Get(isrewrec, "isrewrec");
        Get(isdelete, "isdelete"), Get(isdelcurr, "isdelcurr"), Get(isdelrec, "isdelrec");
        Get(isrelease, "isrelease"), Get(islock, "islock"), Get(isunlock, "isunlock");
        Get(iserrno, "iserrno"), Get(isrecnum, "isrecnum"), Get(isreclen, "isreclen");
        Get(isstat1, "isstat1");
        return bound_;
    }

  private:
    template <typename T>
    void Get(T& pointer, const char* name) {
        pointer = reinterpret_cast<T>(library.Symbol(name));
        bound_ = bound_ && pointer != nullptr;
    }
    bool bound_ = true;
};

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

}  // namespace ks::test
