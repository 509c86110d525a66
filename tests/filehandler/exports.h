// The entries sqlrecio32 exports, by the names of the platform's build.
#pragma once

#include <string>
#include <vector>

namespace ks::test {

// Every exported name, sorted.
const std::vector<std::string>& SqlrecioExports();

// The path of the built shared object, beside the test program.
std::string SqlrecioPath();

}  // namespace ks::test
