// The built sqlrecio32 exports its entries and nothing of the foundation,
// and answers through the entry it exports.
#include "tests/filehandler/exports.h"

#include <gtest/gtest.h>

#include "lib/base/platform/process/dynlib.h"
#include "lib/base/platform/process/process.h"
#include "lib/mf/fcd3.h"

namespace ks::test {

std::string SqlrecioPath() {
    std::string program = os::ProgramFileName();
    // Adding 1 keeps the separator in the directory part. A program name without a separator gives
    // npos, which wraps to 0, so the bare file name is left.
    return program.substr(0, program.find_last_of("\\/") + 1) + KS_SQLRECIO_FILE_NAME;
}

}  // namespace ks::test

namespace {

TEST(SqlrecioExports, EveryEntryAndNoFoundation) {
    ks::os::DynamicLibrary library;
    ASSERT_TRUE(library.Load(ks::test::SqlrecioPath())) << library.error();
    for (const std::string& name : ks::test::SqlrecioExports()) {
        EXPECT_NE(library.Symbol(name.c_str()), nullptr) << name;
    }
    // These functions are used inside the library but must not be visible from outside it, so
    // looking them up has to fail.
    for (const char* hidden :
         {"DBCRegisterMsgS", "ks_hpalloc", "MfGetBinaryValue", "MFPtrToMfDataPtr"}) {
        EXPECT_EQ(library.Symbol(hidden), nullptr) << hidden;
    }
    using Entry = int (*)(KSBYTE_T*, MFFCD3*);
    // Each of these names must lead to a working handler, not just to an address. The FCD is
    // zeroed apart from its open mode, and the call returns 0 while the outcome stands in the
    // status bytes, '9' and 100.
    for (const char* name : {"SQLRECIO32", "SQLRECIO", "_SQLRECIO32"}) {
        auto entry = library.FindFunction<Entry>(name);
        ASSERT_NE(entry, nullptr) << name;
        MFFCD3 fcd{};
        fcd.openmode = 0x80;
        KSBYTE_T code[2] = {0xFB, 0x00};
        EXPECT_EQ(entry(code, &fcd), 0);
        EXPECT_EQ(fcd.status[0], '9') << name;
        EXPECT_EQ(fcd.status[1], 100) << name;
    }
}

}  // namespace
