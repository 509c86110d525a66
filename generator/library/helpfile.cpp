// The help file's path: read from the registry once per process, or given
// by the caller.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "generator/library/help.h"
#include "lib/base/platform/entryguard.h"
#include "lib/base/registry/registry.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/ownqueue.h"
#include "lib/wire/dbcjoin.h"

namespace ks::library {

namespace {

// The path with its terminator fills at most this many characters.
constexpr std::size_t kHelpPathSize = 512;

struct HelpPath {
    std::mutex lock;
    bool set = false;
    char text[kHelpPathSize] = {};
};

HelpPath& HelpPathState() {
    static HelpPath path;
    return path;
}

// The documentation directory: the value's bytes up to the first NUL,
// whatever its type; empty when it is missing or longer than the path.
std::string DocumentationDirectory() {
    const auto read =
        ks::reg::ActiveStore()->QueryValue(ks::reg::Hive::kLocalMachine, kProductKey,
                                           kDocumentationValue);
    if (!read.ok()) {
        return {};
    }
    const auto& bytes = read.value.data;
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    std::string directory(bytes.begin(), end);
    return directory.size() < kHelpPathSize ? directory : std::string();
}

void StorePath(HelpPath& path, const std::string& text) {
    std::memset(path.text, 0, sizeof path.text);
    text.copy(path.text, std::min(text.size(), sizeof path.text - 1));
    path.set = true;
}

}  // namespace

std::string HelpFileFromRegistry() {
    const std::string directory = DocumentationDirectory();
    char joined[kHelpPathSize] = {};
    ks::dbc::OwnQueue queue;
    DBCJoinPathS(queue, directory.c_str(), DBC_NTS, kHelpFileName, DBC_NTS, joined,
                 sizeof joined);
    // A join too long for the path is cut: it no longer ends in the file's
    // name, and the bare name serves instead.
    const std::string_view path = joined;
    if (DBCGetMsgCodeS(queue) != DBC_SUCCESS || !path.ends_with(kHelpFileName)) {
        return kHelpFileName;
    }
    return std::string(path);
}

void ForgetHelpFileName() {
    HelpPath& path = HelpPathState();
    std::lock_guard guard(path.lock);
    path.set = false;
    std::memset(path.text, 0, sizeof path.text);
}

namespace {

const KSCHAR_T* GetHelpFileName() {
    HelpPath& path = HelpPathState();
    std::lock_guard guard(path.lock);
    if (!path.set) {
        StorePath(path, HelpFileFromRegistry());
    }
    return path.text;
}

int SetHelpFileName(const KSCHAR_T* text, DBCLEN length) {
    const DBCLEN kept = DBCStrLenS(text, length);
    if (kept < 1 || kept >= static_cast<DBCLEN>(kHelpPathSize)) {
        return 0;
    }
    HelpPath& path = HelpPathState();
    std::lock_guard guard(path.lock);
    StorePath(path, std::string(text, static_cast<std::size_t>(kept)));
    return 1;
}

}  // namespace

}  // namespace ks::library

extern "C" {

const KSCHAR_T* TLMGENGetHelpFileName() {
    // The buffer itself is never in doubt: on a failure the caller still
    // gets it, as it stands.
    return ks::GuardEntry(static_cast<const KSCHAR_T*>(ks::library::HelpPathState().text),
                          [] { return ks::library::GetHelpFileName(); });
}

int TLMGENSetHelpFileName(const KSCHAR_T* Path, DBCLEN cPath) {
    return ks::GuardEntry(0, [&] { return ks::library::SetHelpFileName(Path, cPath); });
}

}  // extern "C"
