// Success, or failure with a message that says what was concerned and why.
#pragma once

#include <string>

namespace ks::settings {

struct Outcome {
    bool ok = true;
    std::string message;

    static Outcome Success() { return {}; }
    static Outcome Failure(std::string message) { return {false, std::move(message)}; }
};

}  // namespace ks::settings
