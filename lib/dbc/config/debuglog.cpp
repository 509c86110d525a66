// The debug log: the categories switched on in KSDEBUGCONF's profile, and writing a line of one.
#include "lib/dbc/config/debuglog.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/dbc/config/debugsink.h"
#include "lib/base/platform/entryguard.h"
#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/threads/mutex.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/config/profile_text.h"

namespace {

// Writes a line of debug text when its category is switched on. The settings live in one
// process-wide DebugLogState, read from the profile on first use and kept until
// DBCDebugLogInitializeS reads them again. Each entry point takes the state's lock before it looks
// at `initialized`, and Initialize and IsSwitchedOn rely on that lock being held.
constexpr size_t kMaxLineLength = 2047;
constexpr std::string_view kAllCategories = "All";

struct DebugLogState {
    // Guards everything below; lives as long as the process, so reading the
    // configuration anew never pulls a lock away from a waiting caller.
    ks::os::CriticalSection lock;
    // Set at the end of Initialize even when no profile was found, so a missing one is not looked
    // for again on every call.
    bool initialized = false;
    bool log_all = false;
    std::vector<std::string> categories;
};

DebugLogState& State() {
    static auto* state = new DebugLogState;
    return *state;
}

// Takes a copy because it is upper-cased in place. "on" and "On" count, while "1", "yes" and an
// empty value do not.
bool IsOn(std::string value) {
    DBCStrToUpperS(value.data(), static_cast<DBCLEN>(value.size()));
    return value == "ON";
}

// Reads the configuration into `state`, whose lock the caller holds.
void Initialize(DebugLogState& state) {
    // Old settings are dropped first, so a category no longer in the profile goes off on a new
    // reading.
    state.log_all = false;
    state.categories.clear();
    std::string output;
    std::optional<std::string> file_name = ks::os::GetEnv("KSDEBUGCONF");
    if (file_name && !file_name->empty()) {
        if (std::optional<ks::profile::ProfileText> config = ks::profile::LoadProfile(*file_name)) {
            for (std::string_view key : config->KeyNames("Flags")) {
                if (!IsOn(config->Value("Flags", key).value_or(std::string()))) {
                    continue;
                }
                // Stored as a string of its own, since `config` ends with this block.
                state.categories.emplace_back(key);
                // Compared with exact case: a key "ALL" is just a category of that name.
                if (key == kAllCategories) {
                    state.log_all = true;
                }
            }
            output = config->Value("Output", "File").value_or(std::string());
        }
    }
    ks::debug::SetDebugOutput(output);
    state.initialized = true;
}

bool IsSwitchedOn(const DebugLogState& state, const KSTCHAR_T* category) {
    if (state.log_all) {
        return true;
    }
    for (const std::string& on : state.categories) {
        if (ks::dbc::SameName(category, DBC_NTS, on.c_str(), static_cast<DBCLEN>(on.size()))) {
            return true;
        }
    }
    return false;
}

}  // namespace

void DBCDebugLogS(const KSTCHAR_T* FlagName, const KSTCHAR_T* Text) {
    ks::GuardVoidEntry([&] {
        DebugLogState& state = State();
        std::lock_guard<ks::os::CriticalSection> hold(state.lock);
        if (!state.initialized) {
            Initialize(state);
        }
        if (!IsSwitchedOn(state, FlagName)) {
            return;
        }
        // A std::string must not be built from a null pointer, so null becomes empty text here and
        // below.
        std::string line = FlagName != nullptr ? FlagName : "";
        line += ":\t";
        line += Text != nullptr ? Text : "";
        // The limit covers the prefix too: category "SQL" takes 5 characters with colon and tab,
        // leaving 2042 for the text.
        if (line.size() > kMaxLineLength) {
            line.resize(kMaxLineLength);
        }
        ks_dbglog(line.c_str());
    });
}

bool DBCDebugLogOnS(const KSTCHAR_T* FlagName) {
    return ks::GuardEntry(false, [&] {
        DebugLogState& state = State();
        std::lock_guard<ks::os::CriticalSection> hold(state.lock);
        if (!state.initialized) {
            Initialize(state);
        }
        return IsSwitchedOn(state, FlagName);
    });
}

void DBCDebugLogInitializeS() {
    ks::GuardVoidEntry([] {
        DebugLogState& state = State();
        std::lock_guard<ks::os::CriticalSection> hold(state.lock);
        // Runs whatever `initialized` says, unlike the calls above.
        Initialize(state);
    });
}
