// PICTURE character-strings: class, positions, scale and sign.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ks::cobol {

struct PictureInfo {
    bool numeric = false;       // only 9, S, V and P
    bool alphanumeric = false;  // any other symbol
    bool is_signed = false;     // an S
    bool only_x = false;        // nothing but X: PIC X(n) COMP-X is n bytes
    int64_t positions = 0;      // character positions; S, V and P take none
    int64_t national = 0;       // positions of N and G, which take two bytes each
    int64_t scale = 0;          // digits after the decimal point; P moves it
    std::string fault;          // why the character-string is malformed; empty when sound
};

// The value of a level-78 constant named in "(name)", if it is a number.
using ConstantLookup = std::function<std::optional<int64_t>(const std::string&)>;

PictureInfo AnalysePicture(const std::string& picture, const ConstantLookup& constant);

}  // namespace ks::cobol
