// Settings distributed by DSSETUP reach the file handler: a settings file
// that DSSETUP imports into the machine hive of the file-backed registry
// decides where a GnuCOBOL program's files are mapped (TLM_DATA_DEFINITIONS)
// and how a table without record-definition file is laid out (the type
// mapping of SQL_INTEGER).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/filehandler/cobol_program_posix.h"
#include "tests/support/databases/test_databases.h"
#include "tests/support/scratch_files.h"

namespace {

class DistributedSettingsTest : public ks::test::CobolProgramTest {
  protected:
    // DSSETUP, copied beside a step file that imports `settings` as the file
    // handler's; its exit code.
    int Distribute(const std::string& settings) {
        const std::string bin = File("setup");
        std::filesystem::create_directories(bin);
        std::filesystem::copy_file(KS_DSSETUP, bin + "/DSSETUP",
                                   std::filesystem::copy_options::overwrite_existing);
        Write("setup/TLM.INI", "[Tallowmere]\nConfigData=Handler\n[Handler]\nFiles=handler.ini\n"
                               "SourceDir=%SETTINGS\nKey=FileHandler\n");
        Write("handler.ini", settings);
        const std::string run = ks::test::kRunPrefix + "'" + bin + "/DSSETUP' -D SETTINGS='" + File("") +
                                "' > '" + File("setup.out") + "' 2>&1";
        const int status = std::system(run.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(DistributedSettingsTest, FileHandlerTakesTheDistributedDefinitionsAndTypeMapping) {
    // Only the registry names the definitions' directory: no UseDatabase,
    // which names it in the environment.
    const ks::test::TestDatabase sqlite = ks::test::FindTestDatabase("sqlite");
    if (sqlite.connection.empty()) {
        GTEST_SKIP() << sqlite.why;
    }
    const std::string connection = sqlite.connection + ";Database=" + File("test.db");
    ASSERT_TRUE(db_.Connect(connection));
    SetEnv("KESTRUM_REGISTRY_MACHINE", File("machine.reg"));
    SetEnv("KESTRUM_WINDIR", File("windir"));
    std::filesystem::create_directories(File("defs"));
    Write("defs/sqlrecio.cfg", "[Files]\nMAPFILE='TBL=MAPPED;" + connection + "'\n");
    ASSERT_TRUE(db_.Exec("CREATE TABLE MAPPED (ID INTEGER PRIMARY KEY, TEXT CHAR(10))"));
    const std::string executable = Build(ks::test::ProgramSource("settingsmap"), true);

    // The definitions are found, but an INTEGER is still a binary field of
    // its own length: the record does not fit.
    const std::string header = "[Other Options]\nTLM_DATA_DEFINITIONS=" + File("defs") + "\n";
    ASSERT_EQ(Distribute(header), 0) << ks::test::ReadFileBytes(File("setup.out"));
    EXPECT_EQ(Run(executable, "binary"), std::vector<std::string>{"OPEN OUTPUT 39"});

    // An INTEGER as DISPLAY SIGN TRAILING: ten digits, as the program has it.
    ASSERT_EQ(Distribute(header + "[Micro Focus Language Options]\nSQL_INTEGER=12\n"), 0)
        << ks::test::ReadFileBytes(File("setup.out"));
    EXPECT_EQ(Run(executable, "display"), Expected("settingsmap"));
    EXPECT_EQ(db_.Count("MAPPED"), 1);
}

}  // namespace
