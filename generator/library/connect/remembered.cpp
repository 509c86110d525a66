// The completed connection string kept in memory only, found again by the text the page shows.
#include "generator/library/connect/remembered.h"

#include <mutex>

#include "lib/base/text/secretmask.h"

namespace ks::library {

namespace {

struct Remembered {
    std::mutex mutex;
    std::string shown;
    std::string completed;
};

Remembered& Kept() {
    static Remembered kept;
    return kept;
}

}  // namespace

std::string RememberCompletion(std::string completed) {
    std::string shown = ks::text::WithoutSecrets(completed);
    Remembered& kept = Kept();
    std::lock_guard lock(kept.mutex);
    kept.shown = shown;
    kept.completed = std::move(completed);
    return shown;
}

std::optional<std::string> RememberedCompletion(std::string_view shown) {
    Remembered& kept = Kept();
    std::lock_guard lock(kept.mutex);
    if (kept.completed.empty() || shown != kept.shown) {
        return std::nullopt;
    }
    return kept.completed;
}

}  // namespace ks::library
