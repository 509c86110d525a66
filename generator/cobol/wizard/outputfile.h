// The output files of a run. What a run writes goes into new files beside
// the ones named (the output file and the files written beside it, such as
// record-definition files); they take the names' places only when the run
// ends well, so a run that fails, is cancelled or writes nothing leaves
// every file of those names as it was.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "generator/cobol/filesink.h"
#include "lib/dbc/messages/types.h"

namespace ks::quickwiz {

class OutputFile final : public cobolgen::FileSink {
  public:
    OutputFile() = default;
    ~OutputFile() override { Discard(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens the new file beside `name` for writing as text; on failure a
    // text naming the file and the reason. `name` is not touched.
    bool Open(const std::string& name, std::string& error);
    // Writes all of `text`; a short write is an error in `queue` naming the
    // file and the reason.
    DBCRETURN Write(DBCHANDLE queue, const std::string& text);
    // A further file of the run: written whole into a new file beside
    // `name`, put in its place with the output file.
    void Put(DBCHANDLE queue, const std::string& name, const std::string& text) override;
    // Ends the run: when it was not cancelled, something was written and
    // `queue` holds no error, the new files replace the ones named (true);
    // otherwise they are removed, the named ones stay as they were, and
    // `queue` is told so.
    bool Finish(DBCHANDLE queue, bool cancelled = false);
    // Removes the new files; the named ones stay as they were.
    void Discard();
    bool is_open() const { return file_ != nullptr; }
    const std::string& name() const { return name_; }

  private:
    struct Further {
        std::string name;
        std::string fresh;
    };
    // Puts every new file in its name's place; false with the reason.
    bool ReplaceAll(std::string& reason);

    std::FILE* file_ = nullptr;
    std::string name_;
    std::string fresh_;
    std::size_t written_ = 0;
    std::vector<Further> further_;
};

// The name of the new file written beside `name` before it takes its place.
std::string FreshName(const std::string& name);

// Puts the file `fresh` in the place of `name` in one step, replacing a
// file of that name; false with the system's reason.
bool ReplaceFileWith(const std::string& fresh, const std::string& name, std::string& reason);

}  // namespace ks::quickwiz
