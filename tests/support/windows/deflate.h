// The deflate format (RFC 1951) as far as the test images need it: writing
// with fixed Huffman codes and matches found by hashing, reading stored and
// fixed-code blocks.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ks::test {

// `row` is the distance of the data above (a scan line), tried first for a match.
std::string Deflate(std::string_view data, std::size_t row);

// The data of a deflate stream, at most `limit` bytes; nullopt with `error`
// set for a damaged stream, one longer than `limit` or one with dynamic codes.
// `used` gets the stream's length in bytes.
std::optional<std::string> Inflate(std::string_view stream, std::size_t limit, std::size_t* used,
                                   std::string* error);

}  // namespace ks::test
