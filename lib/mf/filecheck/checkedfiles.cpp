// The local files this process found whole, each with its status then, under one lock.
#include "lib/mf/filecheck/checkedfiles.h"

#include <map>
#include <mutex>
#include <new>

namespace ks::mf {
namespace {

struct CheckedFiles {
    std::mutex mutex;
    std::map<std::string, os::FileStamp, std::less<>> stamps;
};

CheckedFiles& Checked() {
    static CheckedFiles checked;
    return checked;
}

}  // namespace

bool FoundWhole(const std::string& path, const os::FileStamp& stamp) noexcept {
    CheckedFiles& checked = Checked();
    std::lock_guard lock(checked.mutex);
    const auto found = checked.stamps.find(path);
    return found != checked.stamps.end() && found->second == stamp;
}

void NoteWhole(const std::string& path, const os::FileStamp& stamp) noexcept {
    CheckedFiles& checked = Checked();
    std::lock_guard lock(checked.mutex);
    try {
        checked.stamps.insert_or_assign(path, stamp);
    } catch (const std::bad_alloc&) {
        // Not noted: the file is read through again at its next check.
    }
}

}  // namespace ks::mf
