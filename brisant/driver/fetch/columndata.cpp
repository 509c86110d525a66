// One fetched column's buffers: the ARD record's bound buffers of a row, its shape from the IRD.
#include "brisant/driver/fetch/columndata.h"

#include "brisant/driver/descriptor/bound.h"

namespace ks::driver {

const DRVDESCREC* ExistingRecord(const DRVDESCDATA& descriptor, SQLSMALLINT number) {
    // Records count from 1, so 0 and negative numbers have none. The count can exceed the stored
    // records: with count 5 and two stored, number 3 gives index 2 and the answer is null, as for
    // an empty slot.
    if (number < 1 || number > descriptor.count) {
        return nullptr;
    }
    const auto index = static_cast<std::size_t>(number - 1);
    return index < descriptor.records.size() ? descriptor.records[index].get() : nullptr;
}

convert::ColumnShape ColumnShapeOf(const DRVDESCREC& ird_record) {
    return {ird_record.concise_type,
            static_cast<SQLULEN>(ird_record.precision > 0 ? ird_record.precision : 0),
            ird_record.scale};
}

convert::ColumnTarget RowsetTarget(const DRVDESCDATA& ard, const DRVDESCREC& record,
                                   std::size_t index, const convert::ColumnShape& column) {
    // The resolved type serves to locate the row's buffers; the target returned keeps the bound
    // type, even when that is SQL_C_DEFAULT.
    const SQLSMALLINT c_type = record.concise_type == SQL_C_DEFAULT
                                   ? convert::DefaultCType(column.sql_type)
                                   : record.concise_type;
    const BoundRecord bound = BoundRecordAt(ard, record, index, c_type);
    return {record.concise_type, bound.data,       record.octet_length, bound.indicator,
            bound.octet_length,  record.precision, record.scale};
}

bool IsBound(const DRVDESCREC& record) {
    // A length or indicator pointer is enough, so ConvertRow also handles a column bound without a
    // data buffer.
    return record.data_ptr != nullptr || record.indicator_ptr != nullptr ||
           record.octet_length_ptr != nullptr;
}

}  // namespace ks::driver
