// MD5 as RFC 1321 gives it.
#include "tools/sqlshell/md5.h"

#include <cstdint>
#include <cstring>

namespace ks::sqlshell {
namespace {

// Computes an MD5 digest over bytes fed in pieces. Add collects them in a 64-byte buffer and
// passes each full buffer to Block, which folds it into the four state words. Hex pads the message
// through Add itself and then prints the state, so it must be called once, after the last Add; a
// further digest needs a new object. The shift table has one row of sixteen steps for each of the
// four rounds.
constexpr unsigned kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// floor(abs(sin(i + 1)) * 2^32)
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

std::uint32_t RotateLeft(std::uint32_t x, unsigned n) {
    // `n` must lie between 1 and 31, since 0 would shift by the full 32 bits, which is undefined;
    // kShift holds 4 to 23.
    return (x << n) | (x >> (32 - n));
}

}  // namespace

Md5::Md5() : state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

void Md5::Block(const unsigned char* block) {
    std::uint32_t m[16];
    for (int i = 0; i < 16; ++i) {
        // Words are built low byte first whatever the host's byte order: 01 02 03 04 gives
        // 0x04030201. The casts keep the shift by 24 out of a signed int's sign bit.
        m[i] = static_cast<std::uint32_t>(block[i * 4]) |
               static_cast<std::uint32_t>(block[i * 4 + 1]) << 8 |
               static_cast<std::uint32_t>(block[i * 4 + 2]) << 16 |
               static_cast<std::uint32_t>(block[i * 4 + 3]) << 24;
    }
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (unsigned i = 0; i < 64; ++i) {
        std::uint32_t f;
        unsigned g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // Each round visits all sixteen words in its own order; this one starts with words 1,
            // 6 and 11.
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // The old `d` is held back because `a` is still needed for the sum that makes the new `b`.
        const std::uint32_t next = d;
        d = c;
        c = b;
        b = b + RotateLeft(a + f + kSine[i] + m[g], kShift[i]);
        a = next;
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

void Md5::Add(std::string_view bytes) {
    length_ += bytes.size();
    for (char byte : bytes) {
        buffer_[buffered_++] = static_cast<unsigned char>(byte);
        // Emptying a full buffer at once keeps `buffered_` below 64 between calls.
        if (buffered_ == sizeof buffer_) {
            Block(buffer_);
            buffered_ = 0;
        }
    }
}

std::string Md5::Hex() {
    // The length is taken before padding, because Add counts the padding bytes too.
    const unsigned long long bits = length_ * 8;
    Add(std::string_view("\x80", 1));
    // Stops with eight bytes free for the length. With 3 bytes buffered, 0x80 and 52 zeros follow;
    // with 60, the zeros first fill this block and then 56 bytes of another.
    while (buffered_ != 56) {
        Add(std::string_view("\0", 1));
    }
    unsigned char tail[8];
    for (int i = 0; i < 8; ++i) {
        tail[i] = static_cast<unsigned char>(bits >> (8 * i));
    }
    // These eight bytes fill the buffer, so Add runs the last Block and `state_` is final.
    Add(std::string_view(reinterpret_cast<const char*>(tail), sizeof tail));
    std::string hex;
    constexpr char kDigits[] = "0123456789abcdef";
    for (std::uint32_t word : state_) {
        for (int i = 0; i < 4; ++i) {
            // The low byte is printed first, so a word 0x67452301 reads "01234567".
            const unsigned byte = (word >> (8 * i)) & 0xff;
            hex += kDigits[byte >> 4];
            hex += kDigits[byte & 0xf];
        }
    }
    return hex;
}

}  // namespace ks::sqlshell
