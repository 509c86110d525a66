// The local files this process found whole (filecheck.h), each with the
// status it had then: a file whose status is still that one is not read
// through again. Shared by every thread of the process.
#pragma once

#include <string>

#include "lib/base/platform/files/filestamp.h"

namespace ks::mf {

// Whether the file `path`, whose status is `stamp` now, had that status
// when this process last found it whole.
bool FoundWhole(const std::string& path, const os::FileStamp& stamp) noexcept;

// Notes the file `path` found whole with the status `stamp` (read before
// it was checked). Without memory nothing is noted: it is checked again.
void NoteWhole(const std::string& path, const os::FileStamp& stamp) noexcept;

}  // namespace ks::mf
