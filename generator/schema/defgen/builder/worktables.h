// The builder's work tables COLUMNS and INDEXES and its probes of them and
// of TLM_UNGENERATED_FIELDS: rows as records, statements judged by their own
// result.
#pragma once

#include <cstddef>
#include <cstdint>

#include "generator/library/workstore.h"
#include "generator/repository/access.h"
#include "generator/repository/step_queue.h"

namespace ks::defgen {

// A connection to the work data source for one step, made and used on a
// queue of the step's own whose messages join the caller's when it goes.
class StepWork {
  public:
    explicit StepWork(DBCHANDLE caller) : step_(caller), work_(step_.get()) {}

    DBCHANDLE queue() const { return step_.get(); }
    PDBSCONNECTION_S get() const { return work_.get(); }

  private:
    ks::repository::StepQueue step_;
    ks::library::WorkConnection work_;
};

// A row of COLUMNS: a column and the field it comes from (the descriptor
// only where it is read from the repository).
struct ColumnRow {
    KSCHAR_T COLUMN_NAME[256];
    std::int32_t OFFSET;
    std::int32_t SIZE;
    std::int32_t PRECISION;
    std::int32_t SCALE;
    std::int32_t NATIVE_TYPE;
    std::int32_t SQL_TYPE;
    KSCHAR_T RECORD[50];
    std::int32_t FIELD_SEQUENCE;
    KSCHAR_T FILE_DESCRIPTOR[50];
};

// A row of INDEXES.
struct IndexRow {
    KSCHAR_T COLUMN_NAME[256];
    std::int32_t NUMBER;
    std::int32_t SEQUENCE;
    std::int32_t UNIQUE;
};

// The nine values of a COLUMNS row, in the table's column order.
inline constexpr ks::repository::Field kColumnRow[] = {
    ks::repository::KeyText(offsetof(ColumnRow, COLUMN_NAME), 256),
    ks::repository::Integer(offsetof(ColumnRow, OFFSET)),
    ks::repository::Integer(offsetof(ColumnRow, SIZE)),
    ks::repository::Integer(offsetof(ColumnRow, PRECISION)),
    ks::repository::Integer(offsetof(ColumnRow, SCALE)),
    ks::repository::Integer(offsetof(ColumnRow, NATIVE_TYPE)),
    ks::repository::Integer(offsetof(ColumnRow, SQL_TYPE)),
    ks::repository::KeyText(offsetof(ColumnRow, RECORD), 50),
    ks::repository::Integer(offsetof(ColumnRow, FIELD_SEQUENCE))};

// Whether COLUMNS has a column of this name.
bool HasColumn(DBCHANDLE queue, PDBSCONNECTION_S work, const KSCHAR_T* name);

// Whether the field is one of TLM_UNGENERATED_FIELDS.
bool IsUngenerated(DBCHANDLE queue, PDBSCONNECTION_S work, const KSCHAR_T* descriptor,
                   const KSCHAR_T* record, std::int32_t sequence);

}  // namespace ks::defgen
