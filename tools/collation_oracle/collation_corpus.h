// The strings whose order the collation tests fix: words that differ by
// punctuation, accents, case and ligatures, every single byte, and
// reproducible pseudo-random strings over all bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ks::text::testing {

std::vector<std::string> CollationCorpus();

// `text` as a C string literal, every byte outside printable ASCII as an
// octal escape (for generated files and failure messages).
std::string CLiteral(std::string_view text);

// Reproducible pseudo-random bytes (the same on every platform and compiler,
// unlike the standard distributions).
class ByteSource {
  public:
    explicit ByteSource(unsigned seed) : state_(seed) {}
    unsigned Next(unsigned bound) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>((state_ >> 33) % bound);
    }
    // `min_length` to `max_length` bytes, from `alphabet` or else from all 256.
    std::string String(size_t min_length, size_t max_length, std::string_view alphabet = {});

  private:
    unsigned long long state_;
};

}  // namespace ks::text::testing
