// The repository kind and the entry last given for each kind, kept in the user's registry key.
#include "generator/library/connect/connectchoice.h"

#include "generator/repository/connection_string.h"
#include "lib/base/registry/registry.h"
#include "lib/base/text/secretmask.h"

namespace ks::library {

namespace {

// The page reads the entries into a field of 1024 characters.
constexpr std::size_t kEntryMax = 1023;

// Every kind but kInternal gives "ODBC", kNone included, so RecordedEntry returns before it asks
// for a key of kNone.
std::string_view KindName(RepositoryKind kind) {
    return kind == RepositoryKind::kInternal ? kInternalKeyName : kOdbcKeyName;
}

}  // namespace

// Holds no hive: the same path serves the current user here and the machine's defaults in
// internalrepository.cpp.
std::string KindKey(RepositoryKind kind) {
    return std::string(ks::repository::kDatabaseKey) + "\\" + std::string(KindName(kind));
}

std::optional<RepositoryKind> RecordedKind() {
    auto store = ks::reg::ActiveStore();
    const std::string key(ks::repository::kDatabaseKey);
    store->CreateKey(ks::reg::Hive::kCurrentUser, key);
    const auto type = store->QueryValue(ks::reg::Hive::kCurrentUser, key, "Type");
    // Only a missing value gives nullopt, on which the page selects its first entry. A read that
    // fails otherwise, or a value that is not text, becomes an empty text below and so kNone,
    // which leaves nothing selected.
    if (type.not_found()) {
        return std::nullopt;
    }
    const std::string text = type.ok() ? type.value.AsString().value_or("") : "";
    if (text == kInternalKeyName) {
        return RepositoryKind::kInternal;
    }
    return text == kOdbcKeyName ? RepositoryKind::kOdbc : RepositoryKind::kNone;
}

std::string RecordedEntry(RepositoryKind kind) {
    if (kind == RepositoryKind::kNone) {
        return {};
    }
    auto store = ks::reg::ActiveStore();
    const std::string key = KindKey(kind);
    store->CreateKey(ks::reg::Hive::kCurrentUser, key);
    const bool internal = kind == RepositoryKind::kInternal;
    const auto value =
        store->QueryValue(ks::reg::Hive::kCurrentUser, key, internal ? "DBQ" : "ConnectString");
    std::string text = value.ok() ? value.value.AsString().value_or("") : "";
    // Dropped whole, since a cut path or connection string could name something else: 1023
    // characters pass, 1024 give an empty entry. The stored text is measured, before its secrets
    // are taken out.
    if (text.size() > kEntryMax) {
        return {};
    }
    return internal ? text : ks::text::WithoutSecrets(text);
}

void RecordText(const std::string& key, std::string_view name, std::string_view text) {
    ks::reg::Value value{std::string(name), ks::reg::kRegSz, {text.begin(), text.end()}};
    ks::reg::ActiveStore()->SetValue(ks::reg::Hive::kCurrentUser, key, value);
}

// Writes "Type" alone; the entries under the two kinds' own keys stay, so switching kinds loses
// neither.
void RecordKind(RepositoryKind kind) {
    RecordText(std::string(ks::repository::kDatabaseKey), "Type", KindName(kind));
}

}  // namespace ks::library
