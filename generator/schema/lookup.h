// The repository look-ups under the names the schema generator's code has
// long used; they live in generator/repository/lookup.h.
#pragma once

#include "generator/repository/lookup.h"

namespace ks::schema {

using ks::repository::CollectRow;
using ks::repository::Found;

}  // namespace ks::schema
