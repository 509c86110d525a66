// Attribute strings and separated lists.
//
// An attribute string holds keyword and value pairs, "Keyword=Value",
// separated by semicolons; a value (or keyword) holding a separator is
// wrapped in braces: Connect={Protocol=TCP;Port=2000}. A separated list holds
// items separated by commas, with the same brace rule: {a,b},c.
//
// Reading is forgiving: a stray "=" drops what follows it up to the next
// separator, an unclosed brace runs to the end of the text, blanks in front
// of a keyword or value stay and blanks behind it are dropped. The parsers
// list every keyword, with or without a value; the iterators hand out only
// the pairs that have one.
#pragma once

#include "lib/base/memory/heap.h"
#include "lib/base/containers/list.h"
#include "lib/dbc/messages/types.h"

// One pair. From the parser: NUL-terminated copies in the caller's heap
// (lengths DBC_NTS; a blank keyword and a missing value are null). From the
// iterator: pointers into the caller's string with their lengths.
struct tagDBCATTR_S {
    KSCHAR_T* keyword;
    DBCLEN ckeyword;
    KSCHAR_T* value;
    DBCLEN cvalue;
};
using DBCATTR_S = tagDBCATTR_S;
using PDBCATTR_S = tagDBCATTR_S*;

// One item of a separated list, pointing into the caller's string.
struct tagDBCSTRING_S {
    KSCHAR_T* data;
    DBCLEN length;
};
using DBCSTRING_S = tagDBCSTRING_S;
using PDBCSTRING_S = tagDBCSTRING_S*;

// Appends a PDBCATTR_S for every keyword of `AttrStr` to `AttributeList`,
// pair and texts allocated in `Heap`. The queue's code.
DBCRETURN DBCParseAttributeStringS(DBCHANDLE hMsgQueue, KSHEAP Heap, KSLIST AttributeList,
                                   const KSCHAR_T* AttrStr, DBCLEN cAttrStr);

// An iterator over the pairs of `AttrStr` that have a value, or null with
// "HY000" "Not enough memory". The string must stay unchanged until the
// iterator is closed.
DBCHANDLE DBCOpenAttributeStringS(DBCHANDLE hMsgQueue, const KSCHAR_T* AttrStr, DBCLEN cAttrStr);
// The next pair (valid until the next call), or null at the end.
PDBCATTR_S DBCNextAttributeS(DBCHANDLE hMsgQueue, DBCHANDLE Handle);
// Frees the iterator (null is accepted); the queue's code.
DBCRETURN DBCCloseAttributeStringS(DBCHANDLE hMsgQueue, DBCHANDLE Handle);

// Copies the value of the first keyword equal to `Name` (DBCStrCmpS) into
// `Value`, cut with "01004" when too long. `Value` is left empty when the
// keyword is missing or has no value. The queue's code.
DBCRETURN DBCGetAttributeValueS(DBCHANDLE hMsgQueue, const KSCHAR_T* Attributes, DBCLEN cAttributes,
                                const KSCHAR_T* Name, DBCLEN cName, KSCHAR_T* Value,
                                DBCLEN cValueMax);

// Writes the pairs of `AttributesIn` that have a value into `AttributesOut`,
// with `Value` in place of the value of every keyword equal to `Name`, or
// appended as a new pair when there is none. The output is cut with "01004"
// when too small; nothing is done without an output buffer. A `Name` or
// `Value` whose braces do not pair up cannot be written back faithfully and
// is refused with "HY000" "Invalid function argument ". The queue's code.
DBCRETURN DBCReplaceAttributeValueS(DBCHANDLE hMsgQueue, const KSCHAR_T* AttributesIn,
                                    DBCLEN cAttributesIn, KSCHAR_T* AttributesOut,
                                    DBCLEN cAttributesOutMax, const KSCHAR_T* Name, DBCLEN cName,
                                    const KSCHAR_T* Value, DBCLEN cValue);
// The same, leaving out every pair whose keyword equals `Name`.
DBCRETURN DBCRemoveAttributeS(DBCHANDLE hMsgQueue, const KSCHAR_T* AttributesIn,
                              DBCLEN cAttributesIn, KSCHAR_T* AttributesOut,
                              DBCLEN cAttributesOutMax, const KSCHAR_T* Name, DBCLEN cName);

// 1 when both parsed lists hold the same number of pairs and every pair of
// the first finds the first pair of the second with a byte-for-byte equal
// keyword and a value equal under DBCStrCmpS (null equals empty); else 0.
DBCBOOL DBCEqualAttributeListsS(KSLIST AttributeList1, KSLIST AttributeList2);

// Appends every item of `ElementStr` to `ElementList` as a NUL-terminated
// copy in `Heap` (a blank item as null). The queue's code.
DBCRETURN DBCParseSeparatedListS(DBCHANDLE hMsgQueue, KSHEAP Heap, KSLIST ElementList,
                                 const KSCHAR_T* ElementStr, DBCLEN cElementStr);
DBCHANDLE DBCOpenSeparatedListS(DBCHANDLE hMsgQueue, const KSCHAR_T* AttrStr, DBCLEN cAttrStr);
// The next item (valid until the next call), or null at the end.
PDBCSTRING_S DBCNextSeparatedItemS(DBCHANDLE hMsgQueue, DBCHANDLE Handle);
DBCRETURN DBCCloseSeparatedListS(DBCHANDLE hMsgQueue, DBCHANDLE Handle);
