// uiparts32 loaded as a program loads it: every entry found by its
// decorated name alone.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "toolkit/uiparts.h"

namespace ks::test {

class Uiparts {
public:
    Uiparts() : library_(LoadLibraryA("uiparts32.dll")) {}
    ~Uiparts() {
        if (library_ != nullptr) {
            FreeLibrary(library_);
        }
    }
    Uiparts(const Uiparts&) = delete;
    Uiparts& operator=(const Uiparts&) = delete;

    HMODULE module() const { return library_; }

    // The entry `decorated` ("_KSCCenterWindowS@4") as a function like `F`.
    template <typename F>
    F* Entry(const char* decorated) const {
        FARPROC entry = library_ == nullptr ? nullptr : GetProcAddress(library_, decorated);
        EXPECT_NE(entry, nullptr) << decorated;
        return reinterpret_cast<F*>(reinterpret_cast<void*>(entry));
    }

private:
    HMODULE library_;
};

// One message of a table of cases and the answer it should get.
struct MessageCase {
    const char* name;
    UINT message;
    WPARAM w;
    LPARAM l;
    LRESULT result;
};

// A shared instance for the program: loaded once, as an application does.
inline const Uiparts& Toolkit() {
    static const Uiparts toolkit;
    return toolkit;
}

}  // namespace ks::test

// The entry of uiparts32 named NAME, taking BYTES argument bytes in its 32-bit form.
#define KSC(NAME, BYTES) (::ks::test::Toolkit().Entry<decltype(NAME)>("_" #NAME "@" #BYTES))

namespace ks::test {

// The toolkit started for as long as it lives.
struct Started {
    Started() { EXPECT_EQ(KSC(KSCInitControlsS, 0)(), 1); }
    ~Started() { KSC(KSCTerminateControlsS, 0)(); }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
};

}  // namespace ks::test
