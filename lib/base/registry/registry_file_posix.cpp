// The file store on POSIX: a hive's REGEDIT4 file read afresh, rewritten under a flock and renamed.
#include "lib/base/registry/registry_file.h"

#include "lib/base/registry/regedit4.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <system_error>

namespace ks::reg {
namespace {

struct Modes {
    mode_t file;
    mode_t directory;
};

// The machine hive is read by every user; the user's may hold logins.
Modes NewFileModes(Hive hive) {
    return hive == Hive::kLocalMachine ? Modes{0644, 0755} : Modes{0600, 0700};
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string ErrnoText(int error) {
    return std::generic_category().message(error);
}

Result ReadError(const std::string& path, int error) {
    return Result::Error("Cannot read the registry file " + Quoted(path) + ": " + ErrnoText(error));
}

Result WriteError(const std::string& path, const std::string& reason) {
    return Result::Error("Cannot write the registry file " + Quoted(path) + ": " + reason);
}

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    // Closes now, so that a failed close (a late write error) is seen.
    bool Close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// A symbolic link is followed, so that the rewrite replaces its target
// rather than the link.
std::string FollowLink(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* target = ::realpath(path.c_str(), nullptr)) {
            std::string resolved(target);
            std::free(target);
            return resolved;
        }
    }
    return path;
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// mkdir -p; returns 0 or the errno of the first failure.
int MakeDirectories(const std::string& directory, mode_t mode) {
    for (size_t slash = directory.find('/', 1);; slash = directory.find('/', slash + 1)) {
        std::string prefix = directory.substr(0, slash);
        if (::mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST) {
            return errno;
        }
        if (slash == std::string::npos) {
            return 0;
        }
    }
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Reads and parses the hive file into `root`; a missing file leaves it
// empty. `mode` receives the file's permission bits when it exists.
Result LoadHive(const std::string& path, Hive hive, KeyNode& root, mode_t* mode = nullptr) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        return errno == ENOENT ? Result::Ok() : ReadError(path, errno);
    }
    struct stat info;
    if (::fstat(fd.get(), &info) != 0) {
        return ReadError(path, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return Result::Error("Cannot read the registry file " + Quoted(path) +
                             ": it is not a regular file");
    }
    if (mode != nullptr) {
        *mode = info.st_mode & 07777;
    }
    std::string text;
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return ReadError(path, errno);
        }
        if (n == 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    if (auto failure = ParseRegedit4(text, hive, root)) {
        return Result::Error("Registry file " + Quoted(path) + ", line " +
                             std::to_string(failure->line) + ": " + failure->reason);
    }
    return Result::Ok();
}

// Writes `text` to a new file beside `path` and renames it over `path`.
Result ReplaceFile(const std::string& path, std::string_view text, mode_t mode) {
    std::string directory = DirectoryOf(path);
    std::string temporary = path + ".XXXXXX";
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        return WriteError(path, "cannot create a temporary file in " + Quoted(directory) + ": " +
                                    ErrnoText(errno));
    }
    bool written = WriteAll(fd.get(), text) && ::fchmod(fd.get(), mode) == 0 &&
                   ::fsync(fd.get()) == 0 && fd.Close() &&
                   ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!written) {
        int error = errno;
        ::unlink(temporary.c_str());
        return WriteError(path, ErrnoText(error) + " (the file keeps its previous contents)");
    }
    // Make the rename itself durable; the data already is.
    FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) {
        ::fsync(dir.get());
    }
    return Result::Ok();
}

}  // namespace

FileStore::FileStore(std::string machine_file, std::string user_file)
    : locate_([machine = std::move(machine_file), user = std::move(user_file)](Hive hive) {
          return ResultOf<std::string>(Result::Ok(), hive == Hive::kLocalMachine ? machine : user);
      }) {}

ResultOf<std::string> FileStore::Load(Hive hive, KeyNode& root) const {
    ResultOf<std::string> located = locate_(hive);
    if (located.ok()) {
        static_cast<Result&>(located) = LoadHive(located.value, hive, root);
    }
    return located;
}

Result FileStore::Read(Hive hive, const Reader& reader) {
    KeyNode root;
    if (Result loaded = Load(hive, root); !loaded.ok()) {
        return loaded;
    }
    return reader(root);
}

Result FileStore::Modify(Hive hive, const Changer& changer) {
    // A first look without the lock: a change that changes nothing (or
    // fails) needs neither the lock nor the directory, nor write access.
    KeyNode current;
    ResultOf<std::string> located = Load(hive, current);
    if (!located.ok()) {
        return located;
    }
    bool changes = false;
    if (Result result = changer(current, changes); !result.ok() || !changes) {
        return result;
    }
    const std::string path = FollowLink(located.value);
    const Modes modes = NewFileModes(hive);
    const std::string directory = DirectoryOf(path);
    if (int error = MakeDirectories(directory, modes.directory)) {
        return WriteError(
            path, "cannot create the directory " + Quoted(directory) + ": " + ErrnoText(error));
    }
    // Opened for reading, so that any user who may read it can wait for it.
    const std::string lock_path = path + ".lock";
    FileDescriptor lock(::open(lock_path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, modes.file));
    if (lock.get() < 0) {
        return WriteError(
            path, "cannot open its lock file " + Quoted(lock_path) + ": " + ErrnoText(errno));
    }
    while (::flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            return WriteError(path, "cannot lock " + Quoted(lock_path) + ": " + ErrnoText(errno));
        }
    }
    KeyNode root;
    mode_t mode = modes.file;
    if (Result loaded = LoadHive(path, hive, root, &mode); !loaded.ok()) {
        return loaded;
    }
    bool changed = false;
    Result result = changer(root, changed);
    if (!result.ok() || !changed) {
        return result;
    }
    if (Result saved = ReplaceFile(path, FormatRegedit4(root, hive), mode); !saved.ok()) {
        return saved;
    }
    return result;
}

}  // namespace ks::reg
