// No exception leaves an entry of the library. The body of every entry that
// can throw (the standard library's containers allocate, its locks may fail)
// runs inside GuardEntry, which gives the entry's failure value instead and
// tells a reporter what was caught: true when memory ran out, false for any
// other exception. Entries with a message queue report through
// ks::dbc::ReportTo (lib/dbc/messages/entryreport.h).
#pragma once

#include <new>
#include <type_traits>

namespace ks {

// A reporter that tells no one.
struct NoReport {
    void operator()(bool /*no_memory*/) const noexcept {}
};

// The body's result, or `failure` when the body throws.
template <typename Body, typename Report = NoReport>
std::invoke_result_t<Body&> GuardEntry(std::type_identity_t<std::invoke_result_t<Body&>> failure,
                                       Body&& body, Report report = {}) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        report(true);
    } catch (...) {
        report(false);
    }
    return failure;
}

// The same for an entry without a result.
template <typename Body, typename Report = NoReport>
void GuardVoidEntry(Body&& body, Report report = {}) noexcept {
    try {
        body();
    } catch (const std::bad_alloc&) {
        report(true);
    } catch (...) {
        report(false);
    }
}

}  // namespace ks
