// The stand-in C-ISAM library loaded from a file and bound by name, as a
// caller outside this system binds it: its entries and status variables.
#pragma once

#include <string>

#include "lib/base/platform/process/dynlib.h"

namespace ks::isam {

// Loads a C-ISAM library at run time and holds pointers to its calls and status variables. Bind
// loads the file first, then passes each pointer through Get, which looks up the name and records
// in one shared flag whether it was found. The pointers lead into the loaded library, so they are
// usable only while it stays loaded.
struct BoundLibrary {
    os::DynamicLibrary library;
    // The key is untyped because its layout depends on the library's build, with room for 8 or 20
    // parts; the caller must pass the matching one.
    int (*isbuild)(char*, int, void*, int) = nullptr;
    int (*isopen)(char*, int) = nullptr;
    int (*isclose)(int) = nullptr;
    int (*iserase)(char*) = nullptr;
    int (*isaddindex)(int, void*) = nullptr;
    int (*isindexinfo)(int, void*, int) = nullptr;
    int (*isstart)(int, void*, int, char*, int) = nullptr;
    int (*isread)(int, char*, int) = nullptr;
    int (*iswrite)(int, char*) = nullptr;
    int (*isrewrite)(int, char*) = nullptr;
    int (*isrewcurr)(int, char*) = nullptr;
    int (*isrewrec)(int, int, char*) = nullptr;
    int (*isdelete)(int, char*) = nullptr;
    int (*isdelcurr)(int) = nullptr;
    int (*isdelrec)(int, int) = nullptr;
    int (*isrelease)(int) = nullptr;
    int (*islock)(int) = nullptr;
    int (*isunlock)(int) = nullptr;
    int (*isflush)(int) = nullptr;
    int* iserrno = nullptr;
    int* iserrio = nullptr;
    int* isrecnum = nullptr;
    // Also an input: iswrite and the rewrite calls take the record length from here, so set it
    // before them.
    int* isreclen = nullptr;
    char* isstat1 = nullptr;
    char* isstat2 = nullptr;
    char* isstat3 = nullptr;
    char* isstat4 = nullptr;

    // Loads the file and binds every name; false when any is missing.
    bool Bind(const std::string& file) {
        if (!library.Load(file)) {
            return false;
        }
        // A missing name does not stop the rest: without isrewrec, say, the result is false but
        // isread is still bound.
        Get(isbuild, "isbuild"), Get(isopen, "isopen"), Get(isclose, "isclose");
        Get(iserase, "iserase"), Get(isaddindex, "isaddindex"), Get(isindexinfo, "isindexinfo");
        Get(isstart, "isstart"), Get(isread, "isread"), Get(iswrite, "iswrite");
        Get(isrewrite, "isrewrite"), Get(isrewcurr, "isrewcurr"), Get(isrewrec, "isrewrec");
        Get(isdelete, "isdelete"), Get(isdelcurr, "isdelcurr"), Get(isdelrec, "isdelrec");
        Get(isrelease, "isrelease"), Get(islock, "islock"), Get(isunlock, "isunlock");
        Get(isflush, "isflush");
        Get(iserrno, "iserrno"), Get(iserrio, "iserrio"), Get(isrecnum, "isrecnum");
        Get(isreclen, "isreclen");
        Get(isstat1, "isstat1"), Get(isstat2, "isstat2"), Get(isstat3, "isstat3");
        Get(isstat4, "isstat4");
        return bound_;
    }

  private:
    template <typename T>
    void Get(T& pointer, const char* name) {
        // The cast checks nothing, so each declared type must agree with the library's export.
        pointer = reinterpret_cast<T>(library.Symbol(name));
        bound_ = bound_ && pointer != nullptr;
    }
    bool bound_ = true;
};

}  // namespace ks::isam
