// The output file of a run. What a run writes goes into a new file beside
// the one named; that file takes the name's place only when the run ends
// well, so a run that fails or writes nothing leaves a file of that name
// as it was.
#pragma once

#include <cstdio>
#include <string>

#include "lib/dbc/messages/types.h"

namespace ks::quickwiz {

class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile() { Discard(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens the new file beside `name` for writing as text; on failure the
    // run-time library's text for the error. `name` is not touched.
    bool Open(const std::string& name, std::string& error);
    // Writes all of `text`; a short write is an error in `queue` naming the
    // file and the reason.
    DBCRETURN Write(DBCHANDLE queue, const std::string& text);
    // Ends the run: when something was written and `queue` holds no error,
    // the new file replaces `name` (true); otherwise it is removed, `name`
    // stays as it was, and `queue` is told so.
    bool Finish(DBCHANDLE queue);
    // Removes the new file; `name` stays as it was.
    void Discard();
    bool is_open() const { return file_ != nullptr; }
    const std::string& name() const { return name_; }

  private:
    std::FILE* file_ = nullptr;
    std::string name_;
    std::string fresh_;
    std::size_t written_ = 0;
};

// Puts the file `fresh` in the place of `name` in one step, replacing a
// file of that name; false with the system's reason.
bool ReplaceFileWith(const std::string& fresh, const std::string& name, std::string& reason);

}  // namespace ks::quickwiz
