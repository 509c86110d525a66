/*
 * Gives each test of the file handler a process state of its own and builds the FCDs the tests
 * call it with. The fixture's constructor puts an empty registry in place, enters a scratch
 * directory and clears the settings variables, and its destructor frees the handler's environment
 * and goes back. TestFcd fills a closed, indexed FCD that points into its own buffers, and Call
 * sends an operation code through SQLRECIO32 and returns the status left in that FCD.
 */
#include "tests/filehandler/fh_fixture.h"

#include <filesystem>
#include <fstream>

#include "lib/base/registry/registry_memory.h"
#include "runtime/filehandler/fcd/dispatch.h"
#include "runtime/filehandler/fcd/entry.h"
#include "runtime/filehandler/settings/settings.h"

namespace ks::test {

FileHandlerTest::FileHandlerTest()
    : store_(std::make_shared<reg::MemoryStore>()), scoped_store_(store_), dir_("ksfh") {
    previous_directory_ = std::filesystem::current_path().string();
    std::filesystem::current_path(dir_.path());
    for (std::string_view name : fh::SettingNames()) {
        env_.push_back(std::make_unique<os::ScopedEnv>(name, std::nullopt));
    }
}

FileHandlerTest::~FileHandlerTest() {
    // The handler is shut down while the test's directory and registry still exist. The working
    // directory is then left before the members are destroyed, since Windows can't remove a
    // directory that is current.
    SQLRECIO32EXIT();
    std::filesystem::current_path(previous_directory_);
}

void FileHandlerTest::Write(const std::string& name, const std::string& text) const {
    std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
    out << text;
}

void FileHandlerTest::SetEnv(const std::string& name, const std::string& value) {
    env_.push_back(std::make_unique<os::ScopedEnv>(name, value));
}

TestFcd::TestFcd(std::string file_name) : name(std::move(file_name)) {
    MfSetBinaryValue(static_cast<int>(MF_FCD3_SIZE), raw.length, 2);
    raw.version = 1;
    raw.organization = mf::kOrganizationIndexed;
    raw.accessmode = 8;
    raw.openmode = mf::kOpenModeClosed;
    raw.callerflags = mf::kCallerGnuCobol;
    MfSetBinaryValue(static_cast<int>(name.size()), raw.namelength, 2);
    // The FCD keeps bare addresses of this object's name and record, so neither may be reallocated
    // afterwards without setting the address again; copying is deleted for the same reason.
    MFPtrToMfDataPtr(name.data(), &raw.filenameaddress);
    MFPtrToMfDataPtr(record.data(), &raw.recordaddress);
    MfSetBinaryValue(static_cast<int>(record.size()), raw.maxreclength, 4);
}

std::string TestFcd::Call(std::uint16_t code) {
    KSBYTE_T opcode[2];
    MfSetBinaryValue(code, opcode, 2);
    SQLRECIO32(opcode, &raw);
    return view().status().ToString();
}

}  // namespace ks::test
