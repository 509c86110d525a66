// MD5 digests (RFC 1321), for the hashed results of test scripts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ks::sqlshell {

// Feeds bytes in pieces; Hex gives the digest of all of them as 32 lower-case
// hexadecimal digits.
class Md5 {
  public:
    Md5();
    void Add(std::string_view bytes);
    std::string Hex();

  private:
    void Block(const unsigned char* block);

    std::uint32_t state_[4];
    unsigned long long length_ = 0;  // bytes fed
    unsigned char buffer_[64] = {};
    std::size_t buffered_ = 0;
};

}  // namespace ks::sqlshell
