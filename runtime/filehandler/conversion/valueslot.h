// The exchange slot of a column (FHVALUE): the ODBC C type, the length or
// indicator, and the value. CHAR and BINARY values live in a buffer of the
// slot's own; every other value lies in the slot itself.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/filehandler/connection/odbc.h"

namespace ks::fh {

struct FHVALUE {
    std::int16_t c_type = 0;
    // A byte count, SQL_NULL_DATA, SQL_NTS or SQL_NO_TOTAL.
    SQLLEN indicator = 0;
    // Numbers, dates, times, timestamps and GUIDs (the ODBC numeric
    // structure, 19 bytes, is the largest).
    alignas(8) std::array<unsigned char, 24> scalar{};
    std::vector<char> buffer;
    // The buffer length given to the driver (0 for values in the slot).
    SQLLEN buffer_length = 0;

    bool operator==(const FHVALUE&) const = default;

    bool is_null() const { return indicator == SQL_NULL_DATA; }
    // Where the driver reads or writes the value.
    void* data() { return buffer.empty() ? static_cast<void*>(scalar.data()) : buffer.data(); }

    template <typename T>
    T Get() const {
        static_assert(sizeof(T) <= sizeof scalar);
        T value;
        std::memcpy(&value, scalar.data(), sizeof value);
        return value;
    }
    template <typename T>
    void Set(const T& value) {
        static_assert(sizeof(T) <= sizeof scalar);
        scalar.fill(0);
        std::memcpy(scalar.data(), &value, sizeof value);
    }
};

}  // namespace ks::fh
