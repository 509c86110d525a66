// libFuzzer entry: arbitrary bytes as a COBOL source, with copybooks that
// copy themselves and each other at hand.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/cobol/arbitrary_source.h"

namespace {

std::string& copybook_dir() {
    static std::string dir;
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    copybook_dir() =
        (std::filesystem::temp_directory_path() / "kestrum-cobol-fuzz-copybooks").string();
    ks::cobol::test::write_fuzz_copybooks(copybook_dir());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fault = ks::cobol::test::parse_arbitrary_source(
        std::string_view(reinterpret_cast<const char*>(data), size), copybook_dir());
    if (!fault.empty()) {
        std::abort();
    }
    return 0;
}
