/*
 * Tests a registry store kept in text files by driving it through its operations and then looking
 * at what is really on disk: contents, modes, directory entries and links. Tests that use files
 * work below a fresh temporary directory that is removed afterwards, while the shared store
 * contract is run against the same kind of store. Cases that depend on another user's permissions,
 * a file size limit or a second writer run in forked children, because such state would otherwise
 * stick to the test process. The last tests set environment variables for a limited scope to check
 * how the hive files are located.
 */
#include "lib/base/registry/registry_file.h"
#include "tests/registry/store_contract.h"

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace ks::reg::test {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

// Owns a new directory for its lifetime. Tests may leave parts of it locked down, so the
// destructor restores access before it deletes.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "kestrum-registry-XXXXXX").string();
        // mkdtemp replaces the X characters in the buffer itself, so the string must be writable,
        // and it holds the real path only after the call.
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        // The loop body sees a directory before the iterator descends into it, so the added owner
        // bits arrive in time. Without them a directory left at mode 0555 would keep its entries
        // from being removed by an ordinary user.
        for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
            if (entry.is_directory(ignored)) {
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
            }
        }
        fs::remove_all(path_, ignored);
    }
    // A copy would hold the same path, and the first of the two to be destroyed would delete the
    // directory under the other.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Just builds a path. The name may contain slashes, and the directories it mentions are not
    // created.
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the previous contents. The parent directory must exist already, and a failure to open
// or write goes unreported.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The order of the names is whatever the directory yields, so callers compare without regard to
// order. A path that cannot be opened throws.
std::vector<std::string> DirectoryEntries(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// Keeps the permission bits with setuid, setgid and sticky, and drops the file type. The result is
// 0 when stat fails. Links are followed, so the mode is that of the target.
mode_t ModeOf(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Runs `body` in a forked child and returns the text it gave back. An
// unprivileged child that starts as root becomes "nobody" first, so that
// file permissions bind it as they bind any other user.
std::string InChild(const std::function<std::string()>& body, bool unprivileged = false) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) {
        return "pipe failed";
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe_fds[0]);
        std::string out;
        // Groups go first and the user id last, since after setuid the process may no longer
        // change its groups. When the tests do not run as root nothing is switched, because
        // permissions already bind that user.
        if (unprivileged && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            out = "cannot become nobody";
        } else {
            out = body();
        }
        // The text crosses the pipe because the child works on a copy of memory: what the body
        // assigns to captured variables stays invisible to the parent. The _exit that follows
        // skips destructors, so the child does not delete the temporary directory the parent still
        // uses.
        ssize_t ignored = ::write(pipe_fds[1], out.data(), out.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n;
    // Reading ends when no write end is open, which is why the parent closed its own first. It
    // must come before waitpid: a child with more text than the pipe holds would block in write
    // while the parent waited for its exit.
    while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "child failed: " + out;
}

// Sets (or with nullopt removes) an environment variable for its lifetime.
class ScopedEnv {
  public:
    // The name is kept as a pointer, so it must outlive this object; string literals do. The old
    // value is copied before Set runs, because changing the variable may invalidate what getenv
    // returned.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        Set(value);
    }
    ~ScopedEnv() { Set(old_); }

  private:
    // An empty string sets the variable to empty, which is a different state from nullopt, where
    // it is removed.
    void Set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> old_;
};

// A file store in a directory of its own, removed with the store.
struct FileStoreInTempDir {
    // Must be declared before the store, whose initializer takes its paths from it. Destruction
    // runs in reverse, so the store is gone before its directory is deleted.
    TempDir dir;
    FileStore store{dir.File("machine.reg"), dir.File("user.reg")};
};

std::shared_ptr<Store> MakeFileStoreInTempDir() {
    auto holder = std::make_shared<FileStoreInTempDir>();
    // This shared_ptr points at the store but shares ownership of the whole holder, so the
    // directory lives as long as someone holds the store.
    return std::shared_ptr<Store>(holder, &holder->store);
}

INSTANTIATE_TEST_SUITE_P(File, StoreContract,
                         ::testing::Values(StoreFactory{"File", MakeFileStoreInTempDir}),
                         FactoryName);

class FileStoreTest : public ::testing::Test {
  protected:
    // The order of these members matters, as each one below is built from those above. Neither etc
    // nor home exists at the start, so the first change also has to create the directories.
    TempDir dir_;
    std::string machine_ = dir_.File("etc/kestrum/machine.reg");
    std::string user_ = dir_.File("home/.config/kestrum/user.reg");
    FileStore store_{machine_, user_};
};

TEST_F(FileStoreTest, ChangesAreWrittenAsRegedit4TextThatReadsBack) {
    ASSERT_TRUE(store_.SetValue(kUser, "Larkspan", Value::String("Editor", "C:\\vi.exe")).ok());
    // A different spelling of the same key. The expected text below has one section under the
    // first spelling, holding both values, with 80 written as hexadecimal 00000050 and the
    // backslash in the string doubled.
    ASSERT_TRUE(store_.SetValue(kUser, "LARKSPAN", Value::Dword("Width", 80)).ok());
    EXPECT_EQ(ReadFile(user_),
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Larkspan]\n\"Editor\"=\"C:\\\\vi.exe\"\n"
              "\"Width\"=dword:00000050\n\n");
    ASSERT_TRUE(store_
                    .SetValue(kMachine, "SOFTWARE\\KESTRUM\\Tallowmere\\FileHandler\\MicroFocus",
                              Value::Dword("Trace", 10))
                    .ok());
    EXPECT_EQ(FileStore(machine_, user_).QueryValue(kUser, "larkspan", "EDITOR").value,
              Value::String("Editor", "C:\\vi.exe"));

    // Another store (as in another process) reads what this one wrote, and
    // sees a change made to the file by hand.
    WriteFile(machine_, ReadFile(machine_) +
                            "[HKEY_LOCAL_MACHINE\\Software\\KESTRUM\\Environments\\"
                            "Test]\n\"Base\"=\"/data\"\n");
    // The section added by hand says Software where the store wrote SOFTWARE. Both must be found
    // as one key, whichever case the lookup uses.
    FileStore other(machine_, user_);
    auto trace = other.QueryValue(
        kMachine, "SOFTWARE\\KESTRUM\\Tallowmere\\FileHandler\\MicroFocus", "TRACE");
    ASSERT_TRUE(trace.ok()) << trace.message;
    EXPECT_EQ(trace.value, Value::Dword("Trace", 10));
    auto environments = other.SubKeys(kMachine, "Software\\KESTRUM\\Environments");
    ASSERT_TRUE(environments.ok()) << environments.message;
    EXPECT_THAT(environments.value, ElementsAre("Test"));
}

TEST_F(FileStoreTest, AMissingFileIsAnEmptyHiveUntilTheFirstChangeCreatesIt) {
    // The empty path stands for the top of the hive.
    auto top = store_.SubKeys(kUser, "");
    ASSERT_TRUE(top.ok()) << top.message;
    EXPECT_TRUE(top.value.empty());
    EXPECT_TRUE(store_.QueryValue(kUser, "Software", "X").not_found());
    // Looking, and changes that change nothing, write nothing.
    EXPECT_TRUE(store_.DeleteValue(kUser, "Software", "X").not_found());
    // Even the parent directories must not appear as a side effect of a lookup.
    EXPECT_FALSE(fs::exists(dir_.File("home")));

    ASSERT_TRUE(store_.SetValue(kUser, "Software\\KESTRUM\\Larkspan", Value::Dword("N", 1)).ok());
    ASSERT_TRUE(store_.SetValue(kMachine, "SOFTWARE", Value::Dword("N", 1)).ok());
    // The user's hive may hold logins: private to the user.
    EXPECT_EQ(ModeOf(user_), 0600u);
    EXPECT_EQ(ModeOf(dir_.File("home/.config/kestrum")), 0700u);
    EXPECT_EQ(ModeOf(machine_), 0644u);
    EXPECT_EQ(ModeOf(dir_.File("etc/kestrum")), 0755u);

    // A rewrite keeps the mode the administrator chose.
    ASSERT_EQ(::chmod(machine_.c_str(), 0640), 0);
    ASSERT_TRUE(store_.SetValue(kMachine, "SOFTWARE", Value::Dword("N", 2)).ok());
    EXPECT_EQ(ModeOf(machine_), 0640u);
    // The lock file stays beside the hive after a write, while a leftover temporary file would
    // make this fail.
    EXPECT_THAT(DirectoryEntries(dir_.File("etc/kestrum")),
                UnorderedElementsAre("machine.reg", "machine.reg.lock"));
}

TEST_F(FileStoreTest, ADamagedFileIsAnErrorAndIsNeverOverwritten) {
    // Pairs a file text with the line number its error message must mention.
    struct Case {
        std::string text;
        std::string line;
    };
    const Case cases[] = {
        {"REGEDIT5\n[HKEY_LOCAL_MACHINE\\A]\n", "line 1"},
        {"REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n\"N\"=dword:1\n\"M\"=hex:0g\n", "line 5"},
        {"REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n", "line 3"},
    };
    // Creates the directory that WriteFile needs, and gives the store a good file to have seen
    // before the damage.
    ASSERT_TRUE(store_.CreateKey(kMachine, "A").ok());
    for (const Case& c : cases) {
        WriteFile(machine_, c.text);
        // Reads and changes alike must fail. The three changes all run before the file is compared
        // below, so a rewrite by one of them would show there.
        const std::vector<Result> results = {
            store_.KeyExists(kMachine, "A"),
            store_.SubKeys(kMachine, ""),
            store_.SetValue(kMachine, "A", Value::Dword("N", 2)),
            store_.CreateKey(kMachine, "B"),
            store_.DeleteKey(kMachine, "A"),
        };
        for (const Result& r : results) {
            EXPECT_TRUE(r.error()) << c.text;
            EXPECT_THAT(r.message, AllOf(HasSubstr("\"" + machine_ + "\""), HasSubstr(c.line)))
                << c.text;
        }
        EXPECT_EQ(ReadFile(machine_), c.text);
    }
    // The other hive is not concerned.
    EXPECT_TRUE(store_.SetValue(kUser, "Software", Value::Dword("N", 1)).ok());
}

TEST_F(FileStoreTest, AFileThatCannotBeReadIsAnError) {
    ASSERT_TRUE(store_.SetValue(kMachine, "A", Value::Dword("N", 1)).ok());
    ASSERT_TRUE(store_.SetValue(kUser, "A", Value::Dword("N", 1)).ok());
    // Let "nobody" reach the files; the user hive itself stays private.
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    // Opening a file needs search permission on every directory above it, and the store makes the
    // user's directory private. Without these changes the refusal could come from a directory
    // instead of the file.
    ASSERT_EQ(::chmod(dir_.File("home").c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir_.File("home/.config").c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir_.File("home/.config/kestrum").c_str(), 0755), 0);
    // Mode 0 also refuses the owner, so the case works when the tests run as an ordinary user and
    // the child does not change identity.
    ASSERT_EQ(::chmod(user_.c_str(), 0), 0);
    std::string message = InChild(
        [&] {
            auto machine = store_.QueryValue(kMachine, "A", "N");
            auto user = store_.QueryValue(kUser, "A", "N");
            // One string carries both outcomes, since text is all that comes back from the child.
            // The machine half shows that the child does reach a readable file.
            return std::string(machine.ok() ? "machine ok" : "machine failed") + "|" +
                   (user.error() ? user.message : "no error");
        },
        true);
    EXPECT_THAT(message, HasSubstr("machine ok|"));
    EXPECT_THAT(message, HasSubstr("Cannot read the registry file \"" + user_ + "\""));
    EXPECT_THAT(message, HasSubstr("Permission denied"));

    // A directory where the file should be.
    fs::remove(machine_);
    // A directory cannot be read as a file even by root, so this part needs no child.
    fs::create_directory(machine_);
    Result r = store_.KeyExists(kMachine, "A");
    EXPECT_TRUE(r.error());
    EXPECT_THAT(r.message, HasSubstr("\"" + machine_ + "\""));
}

TEST_F(FileStoreTest, AnUnwritableLocationIsAnErrorThatNamesTheFile) {
    // Below a plain file no directory can be made.
    WriteFile(dir_.File("plain"), "x");
    const std::string below_file = dir_.File("plain/kestrum/machine.reg");
    // The failure comes from the path itself and not from permissions, so it also occurs for root.
    Result r = FileStore(below_file, user_).SetValue(kMachine, "A", Value::Dword("N", 1));
    EXPECT_TRUE(r.error());
    EXPECT_THAT(r.message, AllOf(HasSubstr("the registry file \"" + below_file + "\""),
                                 HasSubstr("Not a directory")));

    // A directory the writer may not change.
    const std::string locked = dir_.File("locked");
    fs::create_directory(locked);
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    // Mode 0555 lets others list and enter the directory but not add entries. The parent was
    // opened up just above so that the refusal comes from here.
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    const std::string in_locked = locked + "/machine.reg";
    std::string message = InChild(
        [&] {
            return FileStore(in_locked, user_)
                .SetValue(kMachine, "A", Value::Dword("N", 1))
                .message;
        },
        true);
    EXPECT_THAT(message, AllOf(HasSubstr("Cannot write the registry file \"" + in_locked + "\""),
                               HasSubstr("Permission denied")));
    // The failed attempt must leave neither a lock file nor a temporary file.
    EXPECT_TRUE(DirectoryEntries(locked).empty());
}

TEST_F(FileStoreTest, AFailedRewriteLeavesThePreviousFileInPlace) {
    ASSERT_TRUE(store_.SetValue(kMachine, "A", Value::String("Keep", "me")).ok());
    const std::string before = ReadFile(machine_);

    // The directory turns read-only: no temporary file can be made.
    const std::string directory = dir_.File("etc/kestrum");
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(directory.c_str(), 0555), 0);
    std::string read_only = InChild(
        [&] { return store_.SetValue(kMachine, "A", Value::String("Keep", "not")).message; }, true);
    EXPECT_THAT(read_only,
                AllOf(HasSubstr("\"" + machine_ + "\""), HasSubstr("Permission denied")));
    // Writable again, so that the next failure comes from the size limit and not from permissions.
    ASSERT_EQ(::chmod(directory.c_str(), 0755), 0);
    EXPECT_EQ(ReadFile(machine_), before);

    // The disk fills up in the middle of the rewrite.
    std::string full = InChild([&] {
        // By default this signal would kill the child at the limit. Ignored, it lets the write
        // fail with an error that the store can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit stays with the child, so the parent can go on writing. The 20000 bytes below
        // need at least 40000 hex digits as text, far beyond 4096, so the write breaks off
        // partway.
        struct rlimit limit = {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return store_.SetValue(kMachine, "A", Value::Binary("Big", std::vector<uint8_t>(20000, 1)))
            .message;
    });
    EXPECT_THAT(full, AllOf(HasSubstr("Cannot write the registry file \"" + machine_ + "\""),
                            HasSubstr("too large"), HasSubstr("previous contents")));
    EXPECT_EQ(ReadFile(machine_), before);
    // No temporary file is left behind.
    EXPECT_THAT(DirectoryEntries(directory),
                UnorderedElementsAre("machine.reg", "machine.reg.lock"));
    auto kept = store_.QueryValue(kMachine, "A", "Keep");
    ASSERT_TRUE(kept.ok()) << kept.message;
    EXPECT_EQ(kept.value.AsString(), "me");
}

TEST_F(FileStoreTest, ProcessesWritingAtTheSameTimeLoseNoChange) {
    constexpr int kWrites = 60;
    ASSERT_TRUE(store_.CreateKey(kMachine, "Shared").ok());
    // Each round adds a new value to the shared key and overwrites one value in a subkey of the
    // writer's own. Every change rewrites the same file, so if two overlapped without exclusion,
    // one would put back a state lacking the other's value.
    auto write_series = [&](const std::string& prefix) {
        for (int i = 0; i < kWrites; ++i) {
            Result r =
                store_.SetValue(kMachine, "Shared", Value::Dword(prefix + std::to_string(i), i));
            Result last = store_.SetValue(kMachine, "Shared\\" + prefix, Value::Dword("Last", i));
            if (!r.ok() || !last.ok()) {
                return r.message + last.message;
            }
        }
        return std::string("done");
    };
    // Forked directly, not through InChild, because the parent has to write its own series while
    // the child runs. The child again leaves by _exit, which keeps the fixture's directory in
    // place.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(write_series("Child") == "done" ? 0 : 1);
    }
    std::string parent = write_series("Parent");
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(parent, "done");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    auto values = store_.Values(kMachine, "Shared");
    ASSERT_TRUE(values.ok()) << values.message;
    // Two writers with 60 names each make 120. The Last values sit in the subkeys and are not
    // counted.
    EXPECT_EQ(values.value.size(), 2u * kWrites);
    for (const char* prefix : {"Child", "Parent"}) {
        for (int i = 0; i < kWrites; ++i) {
            std::string name = prefix + std::to_string(i);
            EXPECT_EQ(store_.QueryValue(kMachine, "Shared", name).value.AsDword(),
                      static_cast<uint32_t>(i))
                << name;
        }
        // The rounds count from 0, so the final overwrite leaves 59.
        EXPECT_EQ(
            store_.QueryValue(kMachine, std::string("Shared\\") + prefix, "Last").value.AsDword(),
            static_cast<uint32_t>(kWrites - 1));
    }
}

TEST_F(FileStoreTest, AHiveFileThatIsALinkIsRewrittenWhereItPoints) {
    const std::string target = dir_.File("shared.reg");
    WriteFile(target, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Old]\n\"N\"=dword:00000001\n");
    // The link has to exist before the store's first write, so the directories are made here by
    // hand.
    fs::create_directories(fs::path(user_).parent_path());
    fs::create_symlink(target, user_);
    ASSERT_TRUE(store_.SetValue(kUser, "New", Value::Dword("N", 2)).ok());
    // Putting a new file in place at the link's own path would turn the link into a plain file and
    // leave the target with the old text.
    EXPECT_TRUE(fs::is_symlink(user_));
    EXPECT_THAT(ReadFile(target), AllOf(HasSubstr("[HKEY_CURRENT_USER\\Old]"),
                                        HasSubstr("[HKEY_CURRENT_USER\\New]")));
}

TEST(HiveFiles, AreFoundThroughTheEnvironment) {
    struct Case {
        // The first four are the environment, with nullopt for a variable that is not set; the
        // last two are the paths expected from it.
        std::optional<std::string> machine, user, xdg, home;
        std::string machine_file, user_file;
    };
    // In order: the two dedicated variables win over the rest; without them the user file comes
    // from XDG_CONFIG_HOME; empty variables count as unset, which leads to HOME; a relative
    // XDG_CONFIG_HOME is passed over as well.
    const Case cases[] = {
        {"/srv/m.reg", "/srv/u.reg", "/xdg", "/home/a", "/srv/m.reg", "/srv/u.reg"},
        {std::nullopt, std::nullopt, "/xdg", "/home/a", "/etc/kestrum/machine.reg",
         "/xdg/kestrum/user.reg"},
        {"", "", "", "/home/a", "/etc/kestrum/machine.reg", "/home/a/.config/kestrum/user.reg"},
        {std::nullopt, std::nullopt, "relative", "/home/a", "/etc/kestrum/machine.reg",
         "/home/a/.config/kestrum/user.reg"},
    };
    for (const Case& c : cases) {
        // All four variables are set or removed for each case, so the environment the tests were
        // started in cannot affect the result. They are restored at the end of each round.
        ScopedEnv machine("KESTRUM_REGISTRY_MACHINE", c.machine);
        ScopedEnv user("KESTRUM_REGISTRY_USER", c.user);
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(LocateHiveFile(kMachine).value, c.machine_file);
        EXPECT_EQ(LocateHiveFile(kUser).value, c.user_file);
    }
}

TEST(HiveFiles, TheSystemStoreLooksThemUpAtEveryOperation) {
    TempDir dir;
    // Made before the variables are set, so paths fixed at construction would miss both
    // directories used below.
    std::shared_ptr<Store> system = MakeSystemStore();
    {
        ScopedEnv machine("KESTRUM_REGISTRY_MACHINE", dir.File("one/machine.reg"));
        ScopedEnv user("KESTRUM_REGISTRY_USER", dir.File("one/user.reg"));
        ASSERT_TRUE(system->SetValue(kMachine, "A", Value::Dword("N", 1)).ok());
        ASSERT_TRUE(system->SetValue(kUser, "B", Value::Dword("N", 2)).ok());
    }
    ScopedEnv machine("KESTRUM_REGISTRY_MACHINE", dir.File("two/machine.reg"));
    ScopedEnv user("KESTRUM_REGISTRY_USER", dir.File("two/user.reg"));
    // The same store now looks at a file that does not exist, which counts as an empty hive: not
    // found, rather than an error.
    EXPECT_TRUE(system->KeyExists(kMachine, "A").not_found());
    EXPECT_THAT(ReadFile(dir.File("one/machine.reg")), HasSubstr("[HKEY_LOCAL_MACHINE\\A]"));
    EXPECT_THAT(ReadFile(dir.File("one/user.reg")), HasSubstr("[HKEY_CURRENT_USER\\B]"));
}

}  // namespace
}  // namespace ks::reg::test
