// Character conversions: text to the binary forms of typed values (bytes from
// hexadecimal text, double, date, time, timestamp, interval) and bytes to
// hexadecimal text.
//
// Every operation registers its diagnostics in the caller's queue (native
// error 1) and returns the queue's code. The text read is the input without
// trailing blanks and NULs (and no further than a NUL inside it). Numbers are
// read the same way in every locale.
#pragma once

#include "lib/dbc/messages/types.h"
#include "lib/dbc/datatypes/value_types.h"

// Hexadecimal digit pairs to bytes. All `cbBinaryMax` bytes are zeroed first;
// a lone last digit is checked but adds nothing. More pairs than room:
// "01004" and the bytes that fit; a character that is no hexadecimal digit:
// "22018", the bytes before it stay.
DBCRETURN DBCCharToBinaryS(DBCHANDLE hMsgQueue, KSBYTE_T* Binary, DBCLEN cbBinaryMax,
                           const KSTCHAR_T* Char, DBCLEN cChar);

// A decimal number, white space allowed around it ("." is the decimal
// point). A text of more than 99 characters is cut first ("01004"). No number,
// anything else after it, or a number too large for a double: "22018" and
// `*pDouble` unchanged.
DBCRETURN DBCCharToDoubleS(DBCHANDLE hMsgQueue, double* pDouble, const KSTCHAR_T* String,
                           DBCLEN cString);

// Text of 1 to 29 characters read as a timestamp (with or without a
// fraction) or a date: "yyyy-mm-dd[ hh:mm:ss[.fff]]", the year a signed
// number of at most four characters, the other fields at most two digits,
// white space allowed before each number. Fields are stored as read, without
// range checks; characters after the last field read are not looked at.
//  - DBCCharToDateS: the date; "01004" when a time or fraction that is not
//    zero is dropped. No match: a zero date and "22018".
//  - DBCCharToTimeS: the time of a timestamp ("01004" when a fraction that is
//    not zero is dropped), or "hh:mm:ss". No match: a zero time and "22018".
//  - DBCCharToTimestampS: all fields; a date alone gives 00:00:00, a time
//    alone today's local date. The fraction counts nanoseconds: ".5" is
//    500000000, digits after the ninth are dropped. No match: all zero and
//    "22018".
DBCRETURN DBCCharToDateS(DBCHANDLE hMsgQueue, DBCDATE* pDate, const KSTCHAR_T* String,
                         DBCLEN cString);
DBCRETURN DBCCharToTimeS(DBCHANDLE hMsgQueue, DBCTIME* pTime, const KSTCHAR_T* String,
                         DBCLEN cString);
DBCRETURN DBCCharToTimestampS(DBCHANDLE hMsgQueue, DBCTIMESTAMP* pTimestamp,
                              const KSTCHAR_T* String, DBCLEN cString);

// An interval in the layout of the borders the caller set in `start` and
// `end`: "-" between years and months, a blank after the days, ":" between
// hours, minutes and seconds, "." before the fraction; fewer numbers fill the
// leading fields. A sign before a number applies to that number alone. The
// numbers are stored as written (not normalised; the fraction is the number
// written after the point). Invalid borders: "22018" "Invalid interval
// borders", fields untouched; an empty or unreadable text, or a number beyond
// 32 bits: "22018", the other fields zero.
DBCRETURN DBCCharToIntervalS(DBCHANDLE hMsgQueue, DBCINTERVAL* Interval, const KSTCHAR_T* String,
                             DBCLEN cString);

// Bytes to upper-case hexadecimal text, always NUL-terminated; bytes that do
// not fit with their two digits and the NUL are left out ("01004").
DBCRETURN DBCBinaryToCharS(DBCHANDLE hMsgQueue, KSTCHAR_T* Target, DBCLEN cTarget,
                           const KSBYTE_T* Source, DBCLEN cbSource);
