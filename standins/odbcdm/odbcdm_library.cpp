// The registered drivers and the system's driver manager, each loaded once
// for the process at its first connection.
#include "standins/odbcdm/odbcdm_library.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "lib/base/text/charcase.h"
#include "standins/odbcdm/odbcdm.h"

namespace ks::standin {
namespace {

// Picks the library that serves a connection string and resolves the functions it exports.
// LibraryFor takes the DRIVER attribute through AttributeOf, folds its case and looks it up among
// the names RegisterOdbcDriver entered, with odbc32.dll as the fallback. Picking does not load:
// Load has to succeed before the entries can be called. One mutex guards the table of libraries
// and another in each library guards its loading, so a slow load does not hold up lookups.
std::string Folded(std::string_view name) {
    std::string folded(name);
    ks::text::ToUpper(folded.data(), folded.size());
    return folded;
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    // A blank text leaves here, because substr throws when it is given npos as its start.
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The libraries of the process: a connection keeps a pointer to the one
// serving it, so none is ever unloaded or replaced in place.
struct Libraries {
    std::mutex mutex;
    // Held by pointer so that a library keeps its address when the vector grows; `by_driver`,
    // `system` and the connections point to it.
    std::vector<std::unique_ptr<OdbcLibrary>> loaded;
    std::map<std::string, OdbcLibrary*> by_driver;
    OdbcLibrary* system = nullptr;
};

Libraries& TheLibraries() {
    static auto* libraries = new Libraries;
    return *libraries;
}

OdbcLibrary* Keep(Libraries& libraries, std::string file) {
    libraries.loaded.push_back(std::make_unique<OdbcLibrary>(std::move(file)));
    return libraries.loaded.back().get();
}

}  // namespace

bool OdbcLibrary::Load() {
    std::lock_guard lock(mutex_);
    if (library_.loaded()) {
        return true;
    }
    if (!library_.Load(file_)) {
        return false;
    }
#define KS_ODBCDM_RESOLVE(name, id) \
    entries_.name = library_.FindFunction<decltype(&::name)>(#name);
    KS_ODBCDM_ENTRIES(KS_ODBCDM_RESOLVE)
#undef KS_ODBCDM_RESOLVE
    for (const char* needed : {"SQLAllocHandle", "SQLFreeHandle"}) {
        if (library_.Symbol(needed) == nullptr) {  // its reason into error()
            // Cleared along with the unload, or entries() would go on offering pointers into a
            // file no longer mapped.
            entries_ = OdbcEntries{};
            library_.Unload();
            return false;
        }
    }
    return true;
}

SQLRETURN AnswerFunctions(const OdbcEntries& entries, SQLUSMALLINT function,
                          SQLUSMALLINT* supported) {
    if (supported == nullptr) {
        return SQL_ERROR;
    }
    // The caller's array has to be as long as its question implies: the whole bitmap, 100 flags or
    // a single one. It is zeroed first, as `answer` writes just the functions present.
    const int words = function == SQL_API_ODBC3_ALL_FUNCTIONS ? SQL_API_ODBC3_ALL_FUNCTIONS_SIZE
                      : function == SQL_API_ALL_FUNCTIONS     ? 100
                                                              : 1;
    std::fill(supported, supported + words, SQLUSMALLINT{SQL_FALSE});
    const auto answer = [&](bool present, SQLUSMALLINT id) {
        if (!present) {
            return;
        }
        if (function == SQL_API_ODBC3_ALL_FUNCTIONS) {
            // Sixteen identifiers share a word: 1001 sets bit 9 of word 62.
            supported[id >> 4] |= static_cast<SQLUSMALLINT>(1U << (id & 0x000F));
        } else if (function == SQL_API_ALL_FUNCTIONS) {
            if (id < 100) {
                supported[id] = SQL_TRUE;
            }
        } else if (function == id) {
            *supported = SQL_TRUE;
        }
    };
#define KS_ODBCDM_ANSWER(name, id) answer(entries.name != nullptr, id);
    KS_ODBCDM_ENTRIES(KS_ODBCDM_ANSWER)
#undef KS_ODBCDM_ANSWER
    return SQL_SUCCESS;
}

void RegisterOdbcDriver(std::string_view name, std::string file) {
    Libraries& libraries = TheLibraries();
    std::lock_guard lock(libraries.mutex);
    // Registering a name again points it to a new library; the former one stays in `loaded` for
    // the connections that use it.
    libraries.by_driver[Folded(name)] = Keep(libraries, std::move(file));
}

std::optional<std::string> AttributeOf(std::string_view connection, std::string_view keyword) {
    const std::string wanted = Folded(keyword);
    std::size_t at = 0;
    while (at < connection.size()) {
        const std::size_t equals = connection.find('=', at);
        if (equals == std::string_view::npos) {
            return {};
        }
        const std::string_view key = Trimmed(connection.substr(at, equals - at));
        std::string value;
        std::size_t end = equals + 1;
        if (end < connection.size() && connection[end] == '{') {
            // Braces enclose ';' and '='; "}}" stands for one '}'.
            for (++end; end < connection.size(); ++end) {
                if (connection[end] == '}') {
                    if (end + 1 >= connection.size() || connection[end + 1] != '}') {
                        break;
                    }
                    ++end;
                }
                value += connection[end];
            }
            // A braced value keeps its blanks, and what stands between the closing brace and the
            // next ';' is skipped: {a;b}}c} gives a;b}c. Without a closing brace the value runs to
            // the end of the string.
            end = connection.find(';', end);
        } else {
            end = connection.find(';', end);
            // For the last attribute `end` is npos; the count is then larger than what is left,
            // and substr cuts it to the rest.
            value = Trimmed(connection.substr(equals + 1, end - (equals + 1)));
        }
        // The first match wins: DRIVER=A;DRIVER=B gives A.
        if (Folded(key) == wanted) {
            return value;
        }
        at = end == std::string_view::npos ? connection.size() : end + 1;
    }
    return std::nullopt;
}

std::string DriverNameOf(std::string_view connection) {
    return AttributeOf(connection, "DRIVER").value_or("");
}

bool NamesDataSource(std::string_view connection) {
    // Presence counts, not content: "DSN=" with an empty value names a data source too.
    return AttributeOf(connection, "DSN") || AttributeOf(connection, "DRIVER") ||
           AttributeOf(connection, "FILEDSN");
}

OdbcLibrary* LibraryFor(std::string_view connection) {
    Libraries& libraries = TheLibraries();
    std::lock_guard lock(libraries.mutex);
    const auto driver = libraries.by_driver.find(Folded(DriverNameOf(connection)));
    if (driver != libraries.by_driver.end()) {
        return driver->second;
    }
    if (libraries.system == nullptr) {
        libraries.system = Keep(libraries, "odbc32.dll");
    }
    return libraries.system;
}

}  // namespace ks::standin
