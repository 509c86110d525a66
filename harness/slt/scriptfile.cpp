// Reading plain and gzipped script files.
#include "harness/slt/scriptfile.h"

#include <array>
#include <fstream>
#include <iterator>

#if defined(KS_HAVE_ZLIB)
#include <zlib.h>
#endif

namespace ks::slt {
namespace {

// Gets a script's text from a file or from bytes already in memory. ReadScriptFile loads the bytes
// and hands them to ScriptText, which returns plain text unchanged and sends data with the gzip
// signature to Gunzip when zlib is built in. A failure returns false with a reason in `error`,
// which does not name the file.
bool IsGzip(const std::string& data) {
    return data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0x1f &&
           static_cast<unsigned char>(data[1]) == 0x8b;
}

#if defined(KS_HAVE_ZLIB)
// Every member of a gzip stream, unpacked.
bool Gunzip(const std::string& packed, std::string& text, std::string& error) {
    z_stream stream{};
    // 15 is the largest window size, and adding 32 makes zlib detect the header type itself.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {
        error = "zlib does not start";
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    std::array<char, 1 << 16> buffer{};
    int status = Z_OK;
    // The end of one member is not the end of the data: gzip files may be joined, so the loop goes
    // on while input is left.
    while (status != Z_STREAM_END || stream.avail_in > 0) {
        if (status == Z_STREAM_END) {
            // Readies the stream for the next member while keeping its place in the input.
            inflateReset(&stream);
        }
        stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
        stream.avail_out = static_cast<uInt>(buffer.size());
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            error = "damaged gzip data";
            inflateEnd(&stream);
            return false;
        }
        text.append(buffer.data(), buffer.size() - stream.avail_out);
        // All input is used and the output buffer still had room, so zlib needs bytes that do not
        // exist. A full buffer proves nothing, as more output may be waiting, and the loop goes
        // round again.
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            error = "gzip data end early";
            inflateEnd(&stream);
            return false;
        }
    }
    inflateEnd(&stream);
    return true;
}
#endif

}  // namespace

bool ReadScriptFile(const std::string& path, std::string& text, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open";
        return false;
    }
    std::string data{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) {
        error = "cannot read";
        return false;
    }
    return ScriptText(std::move(data), text, error);
}

bool ScriptText(std::string data, std::string& text, std::string& error) {
    if (!IsGzip(data)) {
        text = std::move(data);
        return true;
    }
#if defined(KS_HAVE_ZLIB)
    // Gunzip appends, so earlier contents have to go first. When it fails, `text` may hold the
    // part unpacked so far.
    text.clear();
    return Gunzip(data, text, error);
#else
    error = "gzipped, and this build reads no gzip (no zlib)";
    return false;
#endif
}

}  // namespace ks::slt
