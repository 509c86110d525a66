// Our own driver registered as "KESTRUM Data Dictionary" beside the
// drivers of the test databases, with the stand-in D-ISAM library for its
// files: on Linux in a private odbcinst.ini, on Windows with the stand-in
// driver manager, which loads the driver's DLL from beside the program.
//
// The driver manager reads ODBCSYSINI once for the process: this runs at
// start-up, before the first ODBC call, and copies the test databases'
// registration (when the fixture set one) into the test's own directory.
#pragma once

#include <cstdlib>
#include <string>

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/process/process.h"
#include "tests/support/scratch_files.h"
#ifdef _WIN32
#include "standins/odbcdm/odbcdm.h"
#endif

namespace ks::test::repostore {

// The directory of the test program, with its separator.
inline std::string ProgramDirectory() {
    const std::string program = ks::os::ProgramFileName();
    return program.substr(0, program.find_last_of("/\\") + 1);
}

inline const std::string& PrivateOdbcDirectory() {
    static const std::string dir = [] {
        // The D-ISAM library that the driver loads: the stand-in beside the
        // test program.
        ks::os::SetEnv("KESTRUM_LIBRARY_WRAP32", ProgramDirectory() + KS_ISAM_DISAM_FILE);
#ifdef _WIN32
        ks::standin::RegisterOdbcDriver("KESTRUM Data Dictionary",
                                        ProgramDirectory() + KS_DRIVER_LIBRARY);
        return std::string();
#else
        const std::string tmp = ks::os::GetEnv("TMPDIR").value_or("/tmp");
        const std::string inherited = ks::os::GetEnv("ODBCSYSINI").value_or("");
        std::string registration =
            inherited.empty() ? std::string() : ReadFileBytes(inherited + "/odbcinst.ini");
        registration += "\n[KESTRUM Data Dictionary]\nDriver = " KS_DRIVER_LIBRARY "\n";
        WriteFileBytes(tmp + "/odbcinst.ini", registration);
        WriteFileBytes(tmp + "/odbc.ini", "");
        ks::os::SetEnv("ODBCSYSINI", tmp);
        ks::os::SetEnv("ODBCINI", tmp + "/odbc.ini");
        return tmp;
#endif
    }();
    return dir;
}

// Done before main, so that no test reaches the driver manager first.
inline const std::string& kRegistered = PrivateOdbcDirectory();

}  // namespace ks::test::repostore
