// One column of a fetched row into the application's buffers: the ARD's
// bound buffers of a row of the rowset, or those SQLGetData is given.
#pragma once

#include <cstddef>

#include "brisant/driver/convert/column/columnconvert.h"
#include "brisant/driver/handles/records.h"

namespace ks::driver {

// Record `number` (from 1) when the descriptor has it, without making it.
const DRVDESCREC* ExistingRecord(const DRVDESCDATA& descriptor, SQLSMALLINT number);

// The column as the IRD describes it.
convert::ColumnShape ColumnShapeOf(const DRVDESCREC& ird_record);

// The buffers of ARD record `record` for row `index` (from 0) of the rowset.
convert::ColumnTarget RowsetTarget(const DRVDESCDATA& ard, const DRVDESCREC& record,
                                   std::size_t index, const convert::ColumnShape& column);

// True when the application bound a buffer of the record: its data, its
// length or its indicator.
bool IsBound(const DRVDESCREC& record);

}  // namespace ks::driver
