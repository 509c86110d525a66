// The internal kind of the repository connection page without its window:
// a repository kept in COBOL data files in a directory, whose data
// dictionary is opened (and brought up to date) or created in process.
#pragma once

#include <string>
#include <string_view>

#include "generator/client/dbsclient.h"

namespace ks::library {

// Driver, FileType, DataFormat and Layout of an internal repository: the
// machine's defaults where it has them, else the built-in ones.
struct InternalDefaults {
    std::string driver;
    std::string file_type;
    std::string data_format;
    std::string layout;
};

// Read from the machine-wide key "...\Database\Internal"; a value that is
// missing, not text, too long for its field (255 characters for Driver, 49
// for the others) or with braces that do not pair up takes its built-in
// value.
InternalDefaults ReadInternalDefaults();

// The internal repository in `directory`. A directory that is empty, does
// not exist, cannot be written or cannot be named in an attribute string is
// refused with a message and nothing is recorded. Otherwise Type "Internal"
// and the five values of the location are recorded for the current user,
// the data dictionary there is brought up to date or created, and the
// repository connection made, with the repository tables created where
// the dictionary lacks them. Null with the reasons in the queue.
PDBSCONNECTION_S ConnectInternalRepository(DBCHANDLE queue, std::string_view directory);

}  // namespace ks::library
