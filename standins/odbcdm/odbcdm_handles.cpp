// The stand-in driver manager's handles: made, found, freed, and their own diagnostics.
#include "standins/odbcdm/odbcdm_handles.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

namespace ks::standin {
namespace {

struct LiveHandles {
    std::mutex mutex;
    std::set<StandinHandle*> handles;
};

LiveHandles& Live() {
    static auto* live = new LiveHandles;
    return *live;
}

}  // namespace

StandinHandle* NewHandle(SQLSMALLINT type, StandinHandle* parent) {
    auto* handle = new StandinHandle;
    handle->type = type;
    handle->parent = parent;
    if (parent != nullptr) {
        handle->library = parent->library;
    }
    LiveHandles& live = Live();
    std::lock_guard lock(live.mutex);
    live.handles.insert(handle);
    return handle;
}

void DeleteHandle(StandinHandle* handle) {
    LiveHandles& live = Live();
    {
        std::lock_guard lock(live.mutex);
        // Erased before the delete, because FindHandle reads the type of whatever it finds in the
        // set.
        live.handles.erase(handle);
    }
    delete handle;
}

StandinHandle* FindHandle(SQLHANDLE handle, SQLSMALLINT type) {
    LiveHandles& live = Live();
    std::lock_guard lock(live.mutex);
    const auto found = live.handles.find(static_cast<StandinHandle*>(handle));
    return found == live.handles.end() || (*found)->type != type ? nullptr : *found;
}

StandinHandle* BeginCall(SQLHANDLE handle, SQLSMALLINT type) {
    StandinHandle* found = FindHandle(handle, type);
    if (found != nullptr) {
        found->state.clear();
        found->text.clear();
    }
    return found;
}

SQLRETURN OwnDiagnostic(const StandinHandle& handle, SQLSMALLINT record, SQLCHAR* state,
                        SQLINTEGER* native, SQLCHAR* text, SQLSMALLINT capacity,
                        SQLSMALLINT* length) {
    if (record != 1) {
        return SQL_NO_DATA;
    }
    if (state != nullptr) {
        // No capacity comes with `state`: the caller has to offer six bytes for a five-character
        // SQLSTATE and its terminator.
        std::memcpy(state, handle.state.c_str(), handle.state.size() + 1);
    }
    if (native != nullptr) {
        *native = 0;
    }
    if (length != nullptr) {
        *length = static_cast<SQLSMALLINT>(handle.text.size());
    }
    // Without this exit a capacity of 0 would wrap to a huge size in the subtraction below.
    if (text == nullptr || capacity <= 0) {
        return SQL_SUCCESS_WITH_INFO;
    }
    // With a text of 10 characters, capacity 6 copies 5 and the terminator and gives
    // SQL_SUCCESS_WITH_INFO; capacity 11 copies all 10 and gives SQL_SUCCESS.
    const std::size_t fits =
        std::min(handle.text.size(), static_cast<std::size_t>(capacity) - 1);
    std::memcpy(text, handle.text.data(), fits);
    text[fits] = '\0';
    return fits < handle.text.size() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

SQLHANDLE LibraryEnvironment(StandinHandle* environment, OdbcLibrary* library) {
    for (const auto& [owner, inner] : environment->environments) {
        if (owner == library) {
            return inner;
        }
    }
    const OdbcEntries& entries = library->entries();
    SQLHANDLE inner = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(entries.SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &inner))) {
        return SQL_NULL_HANDLE;
    }
    // Set before the handle is handed out, since ODBC wants the version in place before a
    // connection is allocated on it. A refused attribute does not stop the call.
    for (const auto& [attribute, value] : environment->attributes) {
        entries.SQLSetEnvAttr(inner, attribute, value, 0);
    }
    environment->environments.emplace_back(library, inner);
    return inner;
}

SQLRETURN FreeInner(StandinHandle* handle) {
    auto& environments = handle->environments;
    // An entry is popped only once its handle is freed, so a later call resumes at the one that
    // failed: of three, when the second fails, two stay.
    while (!environments.empty()) {
        const auto& [library, inner] = environments.back();
        const SQLRETURN rc = library->entries().SQLFreeHandle(SQL_HANDLE_ENV, inner);
        if (!SQL_SUCCEEDED(rc)) {
            return rc;
        }
        environments.pop_back();
    }
    if (handle->inner != SQL_NULL_HANDLE) {
        const SQLRETURN rc = handle->library->entries().SQLFreeHandle(handle->type, handle->inner);
        if (!SQL_SUCCEEDED(rc)) {
            return rc;
        }
        handle->inner = SQL_NULL_HANDLE;
    }
    return SQL_SUCCESS;
}

}  // namespace ks::standin
