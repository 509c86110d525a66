// WRITE, REWRITE and DELETE of an open table: INSERT, UPDATE and DELETE on
// the connection's lock connection (so that an open read is not disturbed
// and the program's own locks never block it), every value a bound
// parameter, every statement prepared once per text and committed at once.
// Results as for reads (readengine.h); kResultNoRow is a duplicate key for
// InsertRow and no such row for UpdateRow and DeleteRow; InsertRow and
// UpdateRow give kResultDoneDuplicate when the record repeats the value of a
// key the program declares with duplicates.
#pragma once

#include <cstdint>
#include <span>

#include "lib/dbc/messages/types.h"
#include "runtime/filehandler/tables/table.h"
#include "runtime/filehandler/tables/tablecodes.h"

namespace ks::fh {

struct FHLOCK;

TableResult InsertRow(DBCHANDLE queue, FHFILE& file, KSBYTE_T* record);
TableResult UpdateRow(DBCHANDLE queue, FHFILE& file, FHLOCK* lock, bool wait, KSBYTE_T* record);
TableResult DeleteRow(DBCHANDLE queue, FHFILE& file, FHLOCK* lock, bool wait, KSBYTE_T* record);
// kResultOk when a row with the record's values of key `key` (from 1)
// exists, kResultNoRow when not, else a failure.
TableResult KeyExists(DBCHANDLE queue, FHFILE& file, int key, const KSBYTE_T* record);
// kResultOk when a row holds the record's values in all of `fields`,
// kResultNoRow when none does, else a failure. The lock connection's
// transaction stays open, so that the locks it holds last up to the change
// that follows (KeyExists ends it).
TableResult RowMatches(DBCHANDLE queue, FHFILE& file, std::span<const std::uint16_t> fields,
                       const KSBYTE_T* record);

}  // namespace ks::fh
