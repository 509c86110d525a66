// The check at OPEN that the fields of a table lie in the program's record:
// each field of a known type code, placed inside the record and over bytes
// of its own, and the record as long as the record definition says. Where
// they do not, reads and writes would lose the bytes outside the fields or
// touch memory beyond the record. A refusal writes its reason, naming the
// field, and the file name to the error log.
#pragma once

#include <cstdint>
#include <string_view>

namespace ks::fh {

struct FHFILE;

// True when the table's fields fit the program's record of `record_length`
// bytes.
bool FieldsFitRecord(const FHFILE& table, std::uint32_t record_length, std::string_view name);

}  // namespace ks::fh
