// The operation set every record-file back end offers, as one table of entry
// points per file type, and the register through which the file-handler
// layer finds the back end of a type. A null entry is an operation the back
// end lacks; the layer then reports "Unsupported operation for this file type ".
#pragma once

#include <cstdint>

#include "lib/dbc/messages/types.h"
#include "lib/files/filetypes.h"

namespace ks::files {

struct BackEnd {
    DBCRETURN (*initialize)(DBCHANDLE hMsgQueue);
    DBCRETURN (*terminate)(DBCHANDLE hMsgQueue);
    std::int32_t (*get_record_count)(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName,
                                     const KSTCHAR_T* Attributes);
    DBCHANDLE(*open_file)
    (DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName, const KSTCHAR_T* Mode,
     const KSTCHAR_T* Attributes);
    DBCRETURN (*close_file)(DBCHANDLE hMsgQueue, DBCHANDLE hFile);
    DBCRETURN(*create_file)
    (DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName, const KSTCHAR_T* Attributes);
    DBCRETURN(*delete_file)
    (DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName, const KSTCHAR_T* Attributes);
    DBCRETURN(*read_first)
    (DBCHANDLE hMsgQueue, DBCHANDLE hFile, int Key, int Lock, std::uint32_t* Length, void* Record);
    DBCRETURN(*read_next)
    (DBCHANDLE hMsgQueue, DBCHANDLE hFile, int Lock, std::uint32_t* Length, void* Record);
    DBCRETURN(*start)
    (DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Key, std::uint32_t KeyLength, int Relation,
     void* Record);
    DBCRETURN(*read_random)
    (DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Key, int Lock, std::uint32_t* Length,
     void* Record);
    DBCRETURN(*write)
    (DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t RecordNumber, std::uint32_t Length,
     void* Record);
    DBCRETURN(*rewrite_current)
    (DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Length, void* Record);
    DBCRETURN(*delete_current)
    (DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Length, void* Record);
    DBCRETURN (*release)(DBCHANDLE hMsgQueue, DBCHANDLE hFile);
    // 100 when the file is not of this type.
    DBCRETURN(*get_file_info)
    (DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName, KSTCHAR_T* Attributes, int* cAttributesMax);
    std::int32_t (*get_relative_key)(DBCHANDLE hMsgQueue, DBCHANDLE hFile);
    DBCRETURN (*set_relative_key)(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::int32_t RecordNumber);
};

// Whether a record of `Length` bytes fits the file's records of
// `RecordLength` bytes; false with "22001" "Record longer than the records
// of file " and the name, since a write never cuts a record to fit.
bool RecordFits(DBCHANDLE hMsgQueue, std::uint32_t Length, std::uint32_t RecordLength,
                const KSTCHAR_T* FileName);

// The back end serving `Type`, or null for a type the layer does not serve.
const BackEnd* BackEndOf(FHFILETYPE Type);

// Puts `backend` in place of the one serving `Type` (1, 4, 5, 7, 8, 9 or 11;
// other types are ignored) and returns the one it replaces. The back ends of
// later modules register here; tests put recording back ends in. An
// operation already running keeps the back end it found.
const BackEnd* InstallBackEnd(FHFILETYPE Type, const BackEnd* backend);

}  // namespace ks::files
