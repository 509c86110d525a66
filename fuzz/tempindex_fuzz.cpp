// Feeds arbitrary attribute strings to the temporary files and, when one is
// accepted, writes, reads and starts with the rest of the input as records.
// A file must take back every record it accepted, in every key's order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lib/dbc/strings/attr.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/tempindex/tempindex.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t split = input.find('\n');
    std::string attributes(input.substr(0, split));
    std::string payload(split == std::string_view::npos ? "" : input.substr(split + 1));
    // Keep records small: a huge length only costs the fuzzer time.
    if (attributes.find("MaxRecLen") == std::string::npos) {
        attributes += ";MaxRecLen=16";
    }
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    const char* name = "fuzz";
    if (TEMPCreateFileS(queue, name, attributes.c_str()) == DBC_SUCCESS) {
        DBCHANDLE file = TEMPOpenFileS(queue, name, "", attributes.c_str());
        Require(file != nullptr);
        char reclen[32] = "";
        DBCGetAttributeValueS(nullptr, attributes.c_str(), DBC_NTS, "MaxRecLen", DBC_NTS, reclen,
                              sizeof reclen);
        // Records are read into a buffer of 4096 bytes.
        if (std::strtoul(reclen, nullptr, 10) <= 4096) {
            std::size_t written = 0;
            std::string probe(4096, '\0');
            for (std::size_t at = 0; at + 16 <= payload.size() && written < 64; at += 16) {
                probe.replace(0, 16, payload.substr(at, 16));
                if (TEMPWriteS(queue, file, 0, 0, probe.data()) == DBC_SUCCESS) {
                    ++written;
                }
                DBCFreeMsgsS(queue);
            }
            for (int key = 0; key <= 3; ++key) {
                std::size_t read = 0;
                for (DBCRETURN rc = TEMPReadFirstS(queue, file, key, 0, nullptr, probe.data());
                     rc == DBC_SUCCESS; rc = TEMPReadNextS(queue, file, 0, nullptr, probe.data())) {
                    ++read;
                }
                DBCFreeMsgsS(queue);
                Require(read == 0 || read == written);
                for (int relation = 0; relation <= 5; ++relation) {
                    TEMPStartS(queue, file, static_cast<std::uint32_t>(key), 3, relation,
                               probe.data());
                    TEMPReadNextS(queue, file, 0, nullptr, probe.data());
                    TEMPRewriteCurrentS(queue, file, 0, probe.data());
                    DBCFreeMsgsS(queue);
                }
            }
        }
        TEMPCloseFileS(queue, file);
        Require(TEMPDeleteFileS(queue, name) == DBC_SUCCESS);
    }
    DBCDestroyMsgQueueS(queue);
    return 0;
}
