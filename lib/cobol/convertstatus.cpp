// The SQLSTATE of each outcome of a conversion that failed.
#include "lib/cobol/convertstatus.h"

namespace ks::cobol {

// Maps a conversion outcome to its SQLSTATE, returned as a constant string that the caller must
// not free.
const char* SqlState(ConvertStatus status) {
    switch (status) {
        case ConvertStatus::kOk:
            return "00000";
        case ConvertStatus::kInvalidCharacter:
            return "22018";
        case ConvertStatus::kOutOfRange:
            return "22003";
        case ConvertStatus::kTruncated:
            return "22001";
        case ConvertStatus::kInvalidDatetime:
            return "22007";
        case ConvertStatus::kOutsideRecord:
            return "HY000";
        case ConvertStatus::kNoMemory:
            return "HY001";
    }
    // Reached only by a value outside the enumerators.
    return "HY000";
}

}  // namespace ks::cobol
