// The file types the access tests run on: temporary files, the stand-in
// D-ISAM library and, with GnuCOBOL, Micro Focus files through the bridge.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/process/process.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/datasrc/dsaccess.h"
#include "lib/files/fh.h"
#include "tests/datasrc/datasrc_fixture.h"

namespace ks::test {

struct FileKind {
    const char* label;
    int type;
};

inline const FileKind kFileKinds[] = {{"Temp", 11}, {"D-ISAM", 8}, {"MicroFocus", 1}};

// The name of a file kind in a test's name.
// A file of 16-byte records with a unique record key in bytes 0-3 and a
// key with duplicates in bytes 4-6.
inline const std::string kRecordKeyAndDuplicateKey =
    "Organization=Indexed;RecordingMode=Fixed;MaxRecLen=16;"
    "Keys={{Unique=Yes;Components={{Offset=0;Length=4}}},{Unique=No;Components={{Offset=4;Length=3}"
    "}}}";

inline std::string KindName(const FileKind& kind) {
    return kind.label == std::string("D-ISAM") ? "DIsam" : kind.label;
}

inline std::string BesideProgram(const std::string& file) {
    std::string program = os::ProgramFileName();
    return program.substr(0, program.find_last_of("\\/") + 1) + file;
}

// Points the ISAM and Micro Focus layers at the stand-in and the bridge once
// per process, before either is loaded.
class DataSourceLibraries : public ::testing::Environment {
  public:
    void SetUp() override {
        os::SetEnv("KESTRUM_LIBRARY_WRAP32", BesideProgram(KS_ISAM_DISAM_FILE));
#if defined(_WIN32)
        os::SetEnv("KESTRUM_LIBRARY_MFBRIDGE32", BesideProgram(KS_BRIDGE));
#else
        os::SetEnv("KESTRUM_LIBRARY_MFBRIDGE32", KS_BRIDGE);
#endif
    }
};

// Whether this build reads local files of the kind.
inline bool KindAvailable(const FileKind& kind) {
#if defined(KS_COBC)
    constexpr bool kMicroFocus = true;
#else
    constexpr bool kMicroFocus = false;
#endif
    return kind.type != 1 || kMicroFocus;
}

// The kinds this build reads local files of.
inline std::vector<FileKind> AvailableKinds() {
    std::vector<FileKind> kinds;
    for (const FileKind& kind : kFileKinds) {
        if (KindAvailable(kind)) {
            kinds.push_back(kind);
        }
    }
    return kinds;
}

// A file of the kind made for a definition, in a private directory (temporary
// files get a name of their own per test), opened as a table.
class TableFile {
  public:
    TableFile(DBCHANDLE queue, const FileKind& kind, const std::vector<ColumnSpec>& columns,
              const std::string& attributes, const char* name = "T")
        : queue_(queue) {
        static std::atomic<int> counter{0};
        std::string file =
            kind.type == 11 ? "tmp" + std::to_string(counter++) + ".t" : dir_.File("table.dat");
        def_ = std::make_unique<TableDef>(queue, columns, attributes, name, kind.type, file);
        created_ = FHCreateFileS(queue, kind.type, file.c_str(), "", attributes.c_str()) >= 0;
    }
    ~TableFile() {
        Close();
        def_.reset();
    }
    DBCHANDLE Open(const std::string& mode) {
        Close();
        handle_ = DSOpenTableS(queue_, def_->get(), mode.c_str(), DBC_NTS);
        return handle_;
    }
    void Close() {
        if (handle_ != nullptr) {
            DSCloseTableS(queue_, handle_);
            handle_ = nullptr;
        }
    }
    bool created() const { return created_; }
    DBCHANDLE handle() const { return handle_; }
    PDSTABLE_S def() const { return def_->get(); }

  private:
    DBCHANDLE queue_;
    os::ScopedTempDirectory dir_;
    std::unique_ptr<TableDef> def_;
    DBCHANDLE handle_ = nullptr;
    bool created_ = false;
};

}  // namespace ks::test
