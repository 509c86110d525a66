// Where a run puts the files it writes beside its output text (the
// record-definition files of a file-I/O program), so that whoever runs it
// can put them in place together with the text, or not at all.
#pragma once

#include <string>

#include "lib/dbc/messages/types.h"

namespace ks::cobolgen {

class FileSink {
  public:
    virtual ~FileSink() = default;
    // Takes `text` as the content of the file `name`; a failure is an error
    // in `queue` naming the file and the reason.
    virtual void Put(DBCHANDLE queue, const std::string& name, const std::string& text) = 0;
};

}  // namespace ks::cobolgen
