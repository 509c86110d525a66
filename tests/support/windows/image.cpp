// PNG writing and reading for the window tests' images, and their comparison.
#include "tests/support/windows/image.h"

#include "tests/support/windows/deflate.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>

namespace ks::test {

namespace {

constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);

// Entry n is the check sum step for one byte, worked out low bit first with the reversed
// polynomial: 0x80 shifts down to 1 in seven rounds and the eighth gives 0xEDB88320. Built once,
// on the first call.
const std::array<std::uint32_t, 256>& CrcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// The register starts with all bits set and is inverted at the end, as PNG requires; an empty
// input gives 0.
std::uint32_t Crc(std::string_view bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c = CrcTable()[(c ^ b) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

// Both sums are reduced at each byte, so they stay below 65521 and cannot overflow. The letter a
// (97) gives a = 98 and b = 98, so 0x00620062.
std::uint32_t Adler(std::string_view bytes) {
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : bytes) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void PutBig32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

// Does not check the range: the caller makes sure that four bytes exist from `at`. The cast to
// unsigned char keeps bytes above 0x7F from being sign-extended.
std::uint32_t Big32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// The length counts the data alone while the check sum covers type and data, hence the joined
// body.
void PutChunk(std::string& out, std::string_view type, std::string_view data) {
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    std::string body(type);
    body.append(data);
    out.append(body);
    PutBig32(out, Crc(body));
}

// The scan lines: a filter byte 0, then R, G, B of each pixel.
std::string ScanLines(const Image& image) {
    std::string raw;
    raw.reserve(static_cast<std::size_t>(image.height) * (1 + 3 * static_cast<std::size_t>(image.width)));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t p = image.At(x, y);
            raw.push_back(static_cast<char>((p >> 16) & 0xFF));
            raw.push_back(static_cast<char>((p >> 8) & 0xFF));
            raw.push_back(static_cast<char>(p & 0xFF));
        }
    }
    return raw;
}

// The two header bytes pass the test in Unzlib: 0x7801 is 30721, which is 31 times 991. The check
// sum is taken over the raw bytes, not the compressed ones.
std::string Zlib(std::string_view raw, std::size_t row) {
    std::string z("\x78\x01", 2);
    z.append(Deflate(raw, row));
    PutBig32(z, Adler(raw));
    return z;
}

std::optional<std::string> Unzlib(std::string_view z, std::size_t limit, std::string* error) {
    if (z.size() < 6 || static_cast<unsigned char>(z[0]) != 0x78 ||
        ((static_cast<unsigned char>(z[0]) << 8) | static_cast<unsigned char>(z[1])) % 31 != 0) {
        *error = "not a zlib stream";
        return std::nullopt;
    }
    std::size_t used = 0;
    auto raw = Inflate(z.substr(2), limit, &used, error);
    if (!raw) {
        return std::nullopt;
    }
    // The check sum follows the compressed bytes that Inflate used; the size is tested first,
    // since Big32 does not check its range.
    if (2 + used + 4 > z.size() || Big32(z, 2 + used) != Adler(*raw)) {
        *error = "zlib check sum differs";
        return std::nullopt;
    }
    return raw;
}

}  // namespace

// A capture in one flat colour gives 1 and an empty image 0; Kept in references.cpp takes both as
// nothing drawn.
std::size_t Image::Colours() const {
    return std::set<std::uint32_t>(pixels.begin(), pixels.end()).size();
}

std::string EncodePng(const Image& image) {
    std::string out(kSignature);
    std::string header;
    PutBig32(header, static_cast<std::uint32_t>(image.width));
    PutBig32(header, static_cast<std::uint32_t>(image.height));
    header.append("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, filter 0, no interlace
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", Zlib(ScanLines(image), 1 + 3 * static_cast<std::size_t>(image.width)));
    PutChunk(out, "IEND", "");
    return out;
}

// Walks the chunks up to IEND, gathering the header and the compressed data, and unpacks the
// pixels afterwards. Chunks of another type are skipped once their check sum agrees.
std::optional<Image> DecodePng(std::string_view bytes, std::string* error) {
    std::string ignored;
    if (error == nullptr) {
        error = &ignored;
    }
    if (bytes.substr(0, kSignature.size()) != kSignature) {
        *error = "not a PNG file";
        return std::nullopt;
    }
    Image image;
    std::string idat;
    bool ended = false;
    for (std::size_t at = kSignature.size(); !ended;) {
        // A chunk has 12 bytes besides its data: length, type and check sum. This test also keeps
        // the subtraction below from wrapping under zero.
        if (at + 12 > bytes.size()) {
            *error = "chunk cut short";
            return std::nullopt;
        }
        const std::uint32_t length = Big32(bytes, at);
        if (length > bytes.size() - at - 12) {
            *error = "chunk longer than the file";
            return std::nullopt;
        }
        const std::string_view body = bytes.substr(at + 4, 4 + length);
        if (Crc(body) != Big32(bytes, at + 8 + length)) {
            *error = "chunk check sum differs";
            return std::nullopt;
        }
        const std::string_view type = body.substr(0, 4);
        const std::string_view data = body.substr(4);
        if (type == "IHDR") {
            if (data.size() != 13 || data.substr(8, 5) != std::string_view("\x08\x02\x00\x00\x00", 5)) {
                *error = "only 8-bit RGB images without interlace are read";
                return std::nullopt;
            }
            const std::uint32_t width = Big32(data, 0);
            const std::uint32_t height = Big32(data, 4);
            // The bounds keep both values within int and row times height within 32 bits: at most
            // 49153 * 16384 = 805322752 bytes.
            if (width == 0 || height == 0 || width > 16384 || height > 16384) {
                *error = "image size out of range";
                return std::nullopt;
            }
            image.width = static_cast<int>(width);
            image.height = static_cast<int>(height);
        } else if (type == "IDAT") {
            // The compressed stream may be split over several chunks at any byte, so it is joined
            // before it is unpacked.
            idat.append(data);
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    // A header with width 0 was refused above, so 0 here means that no IHDR came.
    if (image.width == 0) {
        *error = "no image header";
        return std::nullopt;
    }
    const std::size_t row = 1 + 3 * static_cast<std::size_t>(image.width);
    const auto raw = Unzlib(idat, row * static_cast<std::size_t>(image.height), error);
    if (!raw) {
        return std::nullopt;
    }
    // With the exact size known, each row below is complete and line[0] exists.
    if (raw->size() != row * static_cast<std::size_t>(image.height)) {
        *error = "image data does not match the image size";
        return std::nullopt;
    }
    image.pixels.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        const std::string_view line = std::string_view(*raw).substr(static_cast<std::size_t>(y) * row, row);
        if (line[0] != 0) {
            *error = "scan line filter other than none";
            return std::nullopt;
        }
        for (int x = 0; x < image.width; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(line.data()) + 1 + 3 * x;
            image.pixels.push_back((std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2]);
        }
    }
    return image;
}

// With the default share of 0.01 a 400x300 image has 120000 pixels, so 1200 may differ and 1201
// fail. Different sizes fail whatever the share.
bool Difference::Within(const Tolerance& tolerance) const {
    return same_size && static_cast<double>(differing) <= tolerance.share * static_cast<double>(total);
}

std::string Difference::Describe() const {
    if (!same_size) {
        return "the images differ in size";
    }
    std::string text = std::to_string(differing) + " of " + std::to_string(total) + " pixels differ";
    if (differing > 0) {
        text += ", within x " + std::to_string(left) + "-" + std::to_string(right) + ", y " +
                std::to_string(top) + "-" + std::to_string(bottom);
    }
    return text;
}

// Expects width * height pixels in both images. When the sizes differ nothing is counted and
// `total` stays 0, which is why Within and Describe look at same_size first.
Difference Compare(const Image& actual, const Image& reference, int channel) {
    Difference d;
    d.same_size = actual.width == reference.width && actual.height == reference.height;
    if (!d.same_size) {
        return d;
    }
    d.total = actual.pixels.size();
    for (std::size_t i = 0; i < d.total; ++i) {
        const std::uint32_t a = actual.pixels[i];
        const std::uint32_t b = reference.pixels[i];
        // Blue, green, then red; the top byte is not compared. With `channel` 16 a step from 100
        // to 116 is accepted and one to 117 counts.
        for (int shift = 0; shift <= 16; shift += 8) {
            const int da = static_cast<int>((a >> shift) & 0xFF);
            const int db = static_cast<int>((b >> shift) & 0xFF);
            if (std::abs(da - db) > channel) {
                const int x = static_cast<int>(i % static_cast<std::size_t>(actual.width));
                const int y = static_cast<int>(i / static_cast<std::size_t>(actual.width));
                // The first differing pixel sets all four edges: starting from the default left =
                // 0 and top = 0, the minimum would stay at 0.
                if (d.differing++ == 0) {
                    d.left = d.right = x;
                    d.top = d.bottom = y;
                }
                d.left = std::min(d.left, x);
                d.right = std::max(d.right, x);
                d.top = std::min(d.top, y);
                d.bottom = std::max(d.bottom, y);
                // One channel is enough; going on could count the same pixel again.
                break;
            }
        }
    }
    return d;
}

}  // namespace ks::test
