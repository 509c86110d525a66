// The operations of the file handler entry: one handler per operation code,
// each answering through the FCD's status bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/mf/fcd.h"

namespace ks::fh {

// Runs the operation the code names on the file the FCD describes, then
// records the code as the file's last operation (except for commit and
// rollback).
void Dispatch(std::uint16_t code, mf::Fcd& fcd);

// Frees every open-file record, then the process environment.
void FreeProcess();

// The file name of an FCD: the caller's name without trailing blanks and
// without one enclosing pair of double quotes.
std::string OpenName(const mf::Fcd& fcd);

}  // namespace ks::fh
