// Deflate writing (fixed codes) and reading (stored and fixed-code blocks).
#include "tests/support/windows/deflate.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace ks::test {

namespace {

// Index i belongs to length symbol 257 + i and holds the shortest length it covers;
// kLengthExtra[i] bits add the rest. Length 20 falls at index 12 (base 19, two extra bits), so it
// is symbol 269 with the extra value 1. The bases must rise, since Match scans them from the end.
constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// The same scheme, indexed by the 5-bit distance code: 100 is code 13 (base 97, five extra bits)
// with the extra value 3. The last code reaches 24577 + 8191 = 32768, which is kWindow.
constexpr std::array<int, 30> kDistanceBase = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                               33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                               1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::size_t kWindow = 32768;
constexpr std::size_t kMaxMatch = 258;

// Packs bits into bytes from the low end up. byte_ holds the used_ bits not yet written, and used_
// stays below 8 between calls, as Bit writes a full byte at once.
class BitWriter {
public:
    void Bits(std::uint32_t value, int count) {  // least significant bit first
        for (int i = 0; i < count; ++i) {
            Bit((value >> i) & 1);
        }
    }
    void Code(std::uint32_t code, int count) {  // Huffman codes: most significant bit first
        for (int i = count - 1; i >= 0; --i) {
            Bit((code >> i) & 1);
        }
    }
    // The last byte is padded with the zero bits byte_ already holds above used_. The buffer is
    // moved out, so this is the writer's last call.
    std::string Finish() {
        if (used_ > 0) {
            out_.push_back(static_cast<char>(byte_));
        }
        return std::move(out_);
    }

private:
    void Bit(std::uint32_t bit) {
        byte_ |= bit << used_;
        if (++used_ == 8) {
            out_.push_back(static_cast<char>(byte_));
            byte_ = 0;
            used_ = 0;
        }
    }
    std::string out_;
    std::uint32_t byte_ = 0;
    int used_ = 0;
};

// The width of a fixed code depends on the symbol's range: 65 goes out as 0x71 in 8 bits, 200 as
// 0x1C8 in 9, the end mark 256 as seven zero bits. FixedSymbol undoes this mapping.
void Symbol(BitWriter& out, int symbol) {
    if (symbol < 144) {
        out.Code(0x30 + symbol, 8);
    } else if (symbol < 256) {
        out.Code(0x190 + symbol - 144, 9);
    } else if (symbol < 280) {
        out.Code(symbol - 256, 7);
    } else {
        out.Code(0xC0 + symbol - 280, 8);
    }
}

// Needs a length of 3 to 258 and a distance of 1 to 32768: each scan stops at the largest base not
// above the value, and a smaller value would run off the front of its table. InflateFixed reads
// the four parts in the order written here.
void Match(BitWriter& out, std::size_t length, std::size_t distance) {
    int l = 28;
    while (kLengthBase[l] > static_cast<int>(length)) {
        --l;
    }
    Symbol(out, 257 + l);
    out.Bits(static_cast<std::uint32_t>(length) - kLengthBase[l], kLengthExtra[l]);
    int d = 29;
    while (kDistanceBase[d] > static_cast<int>(distance)) {
        --d;
    }
    out.Code(static_cast<std::uint32_t>(d), 5);
    out.Bits(static_cast<std::uint32_t>(distance) - kDistanceBase[d], kDistanceExtra[d]);
}

// Checking only `at + n` against the end is enough, because `from` lies below `at`. The two runs
// may overlap, so at distance 1 a run of one repeated byte matches itself.
std::size_t MatchLength(std::string_view data, std::size_t at, std::size_t from) {
    std::size_t n = 0;
    while (n < kMaxMatch && at + n < data.size() && data[from + n] == data[at + n]) {
        ++n;
    }
    return n;
}

class BitReader {
public:
    explicit BitReader(std::string_view in) : in_(in) {}
    // A count of 0 succeeds with the value 0, which symbols without extra bits rely on.
    bool Bits(int count, std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < count; ++i) {
            std::uint32_t bit = 0;
            if (!Bit(bit)) {
                return false;
            }
            value |= bit << i;
        }
        return true;
    }
    bool Bit(std::uint32_t& bit) {
        if (at_ >= in_.size()) {
            return false;
        }
        bit = (static_cast<unsigned char>(in_[at_]) >> used_) & 1;
        if (++used_ == 8) {
            used_ = 0;
            ++at_;
        }
        return true;
    }
    void AlignToByte() {
        if (used_ != 0) {
            used_ = 0;
            ++at_;
        }
    }
    // A byte read only in part counts as used, since the rest of it is padding.
    std::size_t at() const { return at_ + (used_ != 0 ? 1 : 0); }
    std::string_view rest() const { return at_ < in_.size() ? in_.substr(at_) : std::string_view(); }
    // Leaves used_ as it is, so the reader has to be aligned first.
    void Skip(std::size_t bytes) { at_ += bytes; }

private:
    std::string_view in_;
    std::size_t at_ = 0;
    int used_ = 0;
};

// A literal/length symbol of the fixed code, or -1 at the end of the input.
int FixedSymbol(BitReader& in) {
    // Codes are tested at the lengths where one can end, and the ranges cannot be confused: a
    // 7-bit value above 23 grows to at least 0x30 in 8 bits, and an 8-bit value above 0xC7 to at
    // least 0x190 in 9.
    std::uint32_t code = 0;
    for (int length = 1; length <= 9; ++length) {
        std::uint32_t bit = 0;
        if (!in.Bit(bit)) {
            return -1;
        }
        code = (code << 1) | bit;
        if (length == 7 && code <= 23) {
            return 256 + static_cast<int>(code);
        }
        if (length == 8 && code >= 0x30 && code <= 0xBF) {
            return static_cast<int>(code) - 0x30;
        }
        if (length == 8 && code >= 0xC0 && code <= 0xC7) {
            return 280 + static_cast<int>(code) - 0xC0;
        }
        if (length == 9 && code >= 0x190) {
            return 144 + static_cast<int>(code) - 0x190;
        }
    }
    return -1;
}

bool Fail(std::string* error, const char* reason) {
    *error = reason;
    return false;
}

// Decodes one block up to its end mark. `out` also holds the blocks before it, so matches may
// reach back into them and `limit` bounds the whole output.
bool InflateFixed(BitReader& in, std::string& out, std::size_t limit, std::string* error) {
    for (;;) {
        const int symbol = FixedSymbol(in);
        if (symbol < 0) {
            return Fail(error, "deflate stream cut short");
        }
        if (symbol < 256) {
            if (out.size() >= limit) {
                return Fail(error, "more data than the image holds");
            }
            out.push_back(static_cast<char>(symbol));
            continue;
        }
        if (symbol == 256) {
            return true;
        }
        const int l = symbol - 257;
        std::uint32_t extra = 0;
        std::uint32_t code = 0;
        // Symbols 286 and 287 have codes but no length, and give l 29 and 30; testing l first
        // keeps the tables from being indexed past their end.
        if (l >= 29 || !in.Bits(kLengthExtra[l], extra)) {
            return Fail(error, "damaged length");
        }
        const std::size_t length = static_cast<std::size_t>(kLengthBase[l]) + extra;
        for (int i = 4; i >= 0; --i) {  // the 5-bit distance code, most significant bit first
            std::uint32_t bit = 0;
            if (!in.Bit(bit)) {
                return Fail(error, "deflate stream cut short");
            }
            code |= bit << i;
        }
        if (code >= 30 || !in.Bits(kDistanceExtra[code], extra)) {
            return Fail(error, "damaged distance");
        }
        const std::size_t distance = static_cast<std::size_t>(kDistanceBase[code]) + extra;
        if (distance > out.size()) {
            return Fail(error, "match outside the data");
        }
        if (out.size() + length > limit) {
            return Fail(error, "more data than the image holds");
        }
        // Copied byte by byte because a match may overlap what it writes: with distance 1 and
        // length 5, each step reads the byte just added.
        for (std::size_t i = 0; i < length; ++i) {
            out.push_back(out[out.size() - distance]);
        }
    }
}

}  // namespace

// One pass that takes the longest match among three distances at each position, or else a literal.
// Empty data gives just the header and the end mark, the bytes 03 00.
std::string Deflate(std::string_view data, std::size_t row) {
    BitWriter out;
    out.Bits(1, 1);  // the last block
    out.Bits(1, 2);  // fixed codes
    // The last position seen for each 15-bit hash of three bytes, -1 for none. Triples that share
    // a slot cost at most a lost match, as MatchLength compares the bytes themselves.
    std::vector<std::int64_t> head(1 << 15, -1);
    auto hash = [&](std::size_t at) {
        return ((static_cast<unsigned char>(data[at]) << 10) ^ (static_cast<unsigned char>(data[at + 1]) << 5) ^
                static_cast<unsigned char>(data[at + 2])) & 0x7FFF;
    };
    for (std::size_t at = 0; at < data.size();) {
        std::size_t best = 0;
        std::size_t best_distance = 0;
        if (at + 3 <= data.size()) {
            const std::int64_t seen = head[hash(at)];
            // Distance 0 means no candidate. On equal lengths the earlier candidate stays.
            const std::size_t candidates[] = {row, 3, seen >= 0 ? at - static_cast<std::size_t>(seen) : 0};
            for (std::size_t distance : candidates) {
                if (distance == 0 || distance > at || distance > kWindow) {
                    continue;
                }
                const std::size_t length = MatchLength(data, at, at - distance);
                if (length > best) {
                    best = length;
                    best_distance = distance;
                }
            }
        }
        const std::size_t step = best >= 3 ? best : 1;
        if (best >= 3) {
            Match(out, best, best_distance);
        } else {
            Symbol(out, static_cast<unsigned char>(data[at]));
        }
        // Positions inside a match are entered too, so later data can match from its middle. The
        // last two bytes start no full triple to hash.
        for (std::size_t i = 0; i < step; ++i, ++at) {
            if (at + 3 <= data.size()) {
                head[hash(at)] = static_cast<std::int64_t>(at);
            }
        }
    }
    Symbol(out, 256);
    return out.Finish();
}

std::optional<std::string> Inflate(std::string_view stream, std::size_t limit, std::size_t* used,
                                   std::string* error) {
    BitReader in(stream);
    std::string out;
    for (std::uint32_t last = 0; last == 0;) {
        std::uint32_t type = 0;
        if (!in.Bits(1, last) || !in.Bits(2, type)) {
            *error = "deflate stream cut short";
            return std::nullopt;
        }
        if (type == 0) {
            // Stored data starts at a byte boundary, so the bits left after the 3-bit header are
            // dropped.
            in.AlignToByte();
            const std::string_view rest = in.rest();
            if (rest.size() < 4) {
                *error = "deflate stream cut short";
                return std::nullopt;
            }
            const std::size_t length = static_cast<unsigned char>(rest[0]) |
                                       (static_cast<std::size_t>(static_cast<unsigned char>(rest[1])) << 8);
            const std::size_t check = static_cast<unsigned char>(rest[2]) |
                                      (static_cast<std::size_t>(static_cast<unsigned char>(rest[3])) << 8);
            // The second number is the complement of the first: length 5 comes as 05 00 FA FF, and
            // 0x0005 ^ 0xFFFA is 0xFFFF. The sizes are checked before the append reads or adds
            // anything.
            if ((length ^ check) != 0xFFFF || rest.size() < 4 + length || out.size() + length > limit) {
                *error = "damaged stored block";
                return std::nullopt;
            }
            out.append(rest.substr(4, length));
            in.Skip(4 + length);
        } else if (type == 1) {
            if (!InflateFixed(in, out, limit, error)) {
                return std::nullopt;
            }
        } else {
            *error = "deflate block with dynamic codes (renew the reference with scripts/renew-window-references)";
            return std::nullopt;
        }
    }
    *used = in.at();
    return out;
}

}  // namespace ks::test
