// Arbitrary layout script files: the input is written to a file that a
// catalog's "LayoutFile" names, and the system tables are loaded from it
// for a catalog of temporary files and one of D-ISAM files, and every table
// loaded is looked up by its name. A crash, a hang or a leak is a finding;
// refusals are not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "lib/base/platform/files/tempfile.h"
#include "lib/datasrc/layout.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

const std::string& ScriptFile() {
    static const ks::os::ScopedTempDirectory* dir = new ks::os::ScopedTempDirectory("kslayout");
    static const std::string file = dir->File("layout.sql");
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& file = ScriptFile();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    for (int file_type : {1, 8}) {
        DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
        ks::datasrc::SystemTables tables;
        if (tables.Load(queue, {file.c_str(), 5, file_type, 0, "cat"})) {
            for (PDSTABLE_S table : tables.tables()) {
                if (table == nullptr || tables.Find(table->name) == nullptr) {
                    std::abort();
                }
            }
        }
        DBCDestroyMsgQueueS(queue);
    }
    return 0;
}
