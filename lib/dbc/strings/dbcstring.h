// Length-counted strings: every string that crosses a library interface is a
// pointer and a DBCLEN.
//
// DBC_NTS (-3) means NUL-terminated (measured here); a positive length is the
// number of characters given; zero and every other negative value mean an
// empty string, and so does a null pointer whatever its length. Output
// capacities named c...Max include room for the NUL; cb... capacities of byte
// strings do not (byte strings get no NUL).
//
// The copying operations never fail on a short buffer: they copy what fits,
// terminate text, register one "01004" warning ("Data truncated ") in the
// caller's queue and return the queue's code.
#pragma once

#include <string_view>

#include "lib/base/memory/heap.h"
#include "lib/dbc/messages/types.h"

// ---- lengths and searches ----

// The length of `Source` by the convention above.
DBCLEN DBCLengthS(const KSTCHAR_T* Source, DBCLEN cSource);
DBCLEN DBCByteLengthS(const KSBYTE_T* Source, DBCLEN cSource);
// DBCLengthS less trailing blanks and NULs.
DBCLEN DBCStrLenS(const KSTCHAR_T* Source, DBCLEN cSource);
// The length less trailing zero bytes.
DBCLEN DBCBinLenS(const KSBYTE_T* Source, DBCLEN cSource);

// The first `Char` in `String` (with DBC_NTS searching for NUL finds the
// terminator), or null.
const KSTCHAR_T* DBCStrChrS(const KSTCHAR_T* String, DBCLEN cStringMax, KSTCHAR_T Char);
inline KSTCHAR_T* DBCStrChrS(KSTCHAR_T* String, DBCLEN cStringMax, KSTCHAR_T Char) {
    return const_cast<KSTCHAR_T*>(
        DBCStrChrS(static_cast<const KSTCHAR_T*>(String), cStringMax, Char));
}

// The first occurrence of `Substring` in `String`, or null (also when either
// is empty, unless both lengths are DBC_NTS).
const KSTCHAR_T* DBCStrStrS(const KSTCHAR_T* String, DBCLEN cString, const KSTCHAR_T* Substring,
                            DBCLEN cSubstring);
inline KSTCHAR_T* DBCStrStrS(KSTCHAR_T* String, DBCLEN cString, const KSTCHAR_T* Substring,
                             DBCLEN cSubstring) {
    return const_cast<KSTCHAR_T*>(
        DBCStrStrS(static_cast<const KSTCHAR_T*>(String), cString, Substring, cSubstring));
}

// ---- comparisons: -1, 0 or 1 ----

// Text order of the system's collation (lib/base/text/collation.h); trailing
// blanks and NULs never make two strings differ. Texts holding a NUL before
// their end compare bytewise.
int DBCStrCmpS(const KSTCHAR_T* Left, DBCLEN cLeft, const KSTCHAR_T* Right, DBCLEN cRight);
// Whether DBCStrCmpS gives 0, without ordering texts that are not equal.
bool DBCStrEqualS(const KSTCHAR_T* Left, DBCLEN cLeft, const KSTCHAR_T* Right, DBCLEN cRight);
// The text order of the engine: a total order whose equal texts are those
// DBCStrCmpS finds equal. Under the string sort, texts without a NUL inside
// come first, in the collation's order, then those with one, byte by byte;
// under the binary collation every text by its bytes. DBCStrCmpS orders a
// text holding a NUL against any other by its bytes and texts without one
// by the collation, which is no order ("a" before "B" before "W" NUL "EST"
// before "a").
int DBCStrSortS(const KSTCHAR_T* Left, DBCLEN cLeft, const KSTCHAR_T* Right, DBCLEN cRight);
// DBCStrCmpS for texts without NULs: collation order, trailing blanks ignored.
int DBCStrCollS(const KSTCHAR_T* Left, DBCLEN cLeft, const KSTCHAR_T* Right, DBCLEN cRight);
// Unsigned bytes, trailing zero bytes ignored; a shorter prefix is less.
int DBCBinCmpS(const KSBYTE_T* Left, DBCLEN cbLeft, const KSBYTE_T* Right, DBCLEN cbRight);

// ---- in place ----

// Upper-cases the 26 ASCII letters; other characters stay.
void DBCStrToUpperS(KSTCHAR_T* String, DBCLEN cString);
// Remove leading white space (tab, line feed, vertical tab, form feed,
// carriage return, blank), trailing blanks and NULs, or both; return the new
// length. A NUL is written behind the result whenever something was removed.
DBCLEN DBCStrTrimLeftS(KSTCHAR_T* String, DBCLEN cString);
DBCLEN DBCStrTrimRightS(KSTCHAR_T* String, DBCLEN cString);
DBCLEN DBCStrTrimS(KSTCHAR_T* String, DBCLEN cString);

// ---- copies and appends (with queue) ----

// Copies `Source` into `Target` and terminates it. A capacity of 0 or less
// always warns, even for an empty source.
DBCRETURN DBCStrCpyS(DBCHANDLE hMsgQueue, KSTCHAR_T* Target, DBCLEN cTargetMax,
                     const KSTCHAR_T* Source, DBCLEN cSource);
// Appends `Source` behind the `cTarget` characters of `Target`. When the
// capacity is below the present length nothing happens and nothing is reported.
DBCRETURN DBCStrCatS(DBCHANDLE hMsgQueue, KSTCHAR_T* Target, DBCLEN cTargetMax, DBCLEN cTarget,
                     const KSTCHAR_T* Source, DBCLEN cSource);
// Copies bytes without a terminator; a capacity of 0 or less does nothing.
DBCRETURN DBCBinCpyS(DBCHANDLE hMsgQueue, KSBYTE_T* Target, DBCLEN cbTarget, const KSBYTE_T* Source,
                     DBCLEN cbSource);
// Appends bytes behind the target's bytes less its trailing zero bytes.
DBCRETURN DBCBinCatS(DBCHANDLE hMsgQueue, KSBYTE_T* Target, DBCLEN cTargetMax, DBCLEN cTarget,
                     const KSBYTE_T* Source, DBCLEN cSource);

// A NUL-terminated copy of `Source` less trailing blanks and NULs, in `Heap`.
// Null for an empty result (no message) or when memory is short ("HY001").
KSTCHAR_T* DBCStrAllocS(DBCHANDLE hMsgQueue, KSHEAP Heap, const KSTCHAR_T* Source, DBCLEN cSource);
// `Target` followed by `Source` (trailing blanks kept) in `Heap`; when only one
// of them is non-empty, DBCStrAllocS of that one; when both are empty, null.
KSTCHAR_T* DBCStrCatAllocS(DBCHANDLE hMsgQueue, KSHEAP Heap, const KSTCHAR_T* Target,
                           DBCLEN cTarget, const KSTCHAR_T* Source, DBCLEN cSource);

// The four-character Soundex code of `Source` ("0000" for an empty text).
DBCRETURN DBCSoundexS(DBCHANDLE hMsgQueue, const KSTCHAR_T* Source, DBCLEN cSource,
                      KSTCHAR_T* Target, DBCLEN cTargetMax);
// `StringIn` between double quotes; quotes inside are left as they are.
DBCRETURN DBCGetQuotedStringS(DBCHANDLE hMsgQueue, const KSTCHAR_T* StringIn, DBCLEN cStringIn,
                              KSTCHAR_T* StringOut, DBCLEN cStringOutMax);

namespace ks::dbc {

// True when both texts hold the same bytes less trailing blanks and NULs.
// For names (files, identifiers, categories), which no collation may merge.
bool SameName(const KSTCHAR_T* Left, DBCLEN cLeft, const KSTCHAR_T* Right, DBCLEN cRight);

// DBCStrSortS(probe, other) for one probe against many texts: the probe is
// trimmed and searched for a NUL once. Holds a view of the probe's bytes.
class SortProbe {
  public:
    SortProbe(const KSTCHAR_T* text, DBCLEN length);
    int Compare(const KSTCHAR_T* other, DBCLEN length) const;

  private:
    std::string_view text_;
    bool may_hold_nul_;
};

}  // namespace ks::dbc
