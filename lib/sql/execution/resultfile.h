// The result file of a scrollable result: copies of the rows fetched so
// far, by row number from 1, so that the cursor can move back over them.
// Everything lives in the file's own heap and goes with it.
#pragma once

#include "lib/base/containers/table.h"
#include "lib/base/memory/heap.h"
#include "lib/dbc/datatypes/value_types.h"
#include "lib/dbc/messages/types.h"

struct RESULT_FILE {
    KSHEAP heap;
    KSTABLE row_array;  // DBCVALUE* row images by row number
    KSBYTE_T* buffer;   // current allocation block
    KSSIZE_T size;      // bytes left in it
};

namespace ks::sql::execution {

constexpr KSSIZE_T kResultFileHeapBlock = 4000;
constexpr int kResultFileRows = 500;
constexpr KSSIZE_T kResultFileBlock = 60000;

// The bytes of a character or binary value: its length as given, or up to
// its NUL when the length is DBC_NTS; none without data.
KSSIZE_T ValueDataLength(DBCLEN length, const void* data);

// A new, empty file; null with "HY001" in the queue when memory runs out.
RESULT_FILE* CreateResultFile(DBCHANDLE queue);
void DropResultFile(RESULT_FILE* file);
// `size` bytes that live as long as the file, at a multiple of `alignment`
// (a power of two up to that of a value record); null with "HY001" in the
// queue.
void* Take(DBCHANDLE queue, RESULT_FILE* file, KSSIZE_T size,
           KSSIZE_T alignment = alignof(DBCVALUE));
// Keeps a deep copy of `values` (columns + 1 entries) as row `row`; false
// (nothing stored) when memory runs out.
bool PutRowImage(DBCHANDLE queue, RESULT_FILE* file, long row, const DBCVALUE* values, int columns);
// Loads row `row` into `values` (cleared first); false when the file holds
// no such row.
bool GetRowImage(const RESULT_FILE* file, long row, DBCVALUE* values, int columns);

}  // namespace ks::sql::execution
