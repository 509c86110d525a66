// GoogleTest's own options, then --seed=N and --queries=N.
#include <gmock/gmock.h>

#include <charconv>
#include <cstdio>
#include <string_view>

#include "tests/datasrc/table_files.h"
#include "tests/difftest/runoptions.h"

namespace ks::difftest {

// One object serves the whole program: main fills it before the tests run, and the tests read
// their seed and query count from it.
RunOptions& Options() {
    static RunOptions options;
    return options;
}

namespace {

// The number after `name` in `argument`; false when it is not that option.
template <typename Number>
bool NumberOption(std::string_view argument, std::string_view name, Number& value) {
    if (argument.substr(0, name.size()) != name) {
        return false;
    }
    argument.remove_prefix(name.size());
    const auto [end, error] =
        std::from_chars(argument.data(), argument.data() + argument.size(), value);
    // The whole rest of the argument must be a number: "--seed=" and "--seed=12x" fail, and so
    // does a number too large for the option's type.
    return error == std::errc() && end == argument.data() + argument.size() && value >= 0;
}

}  // namespace
}  // namespace ks::difftest

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    ks::difftest::RunOptions& options = ks::difftest::Options();
    // InitGoogleMock has taken GoogleTest's options out of argv, so whatever is left must be one
    // of these two; anything else ends the program before a test runs.
    for (int i = 1; i < argc; ++i) {
        if (!ks::difftest::NumberOption(argv[i], "--seed=", options.seed) &&
            !ks::difftest::NumberOption(argv[i], "--queries=", options.queries)) {
            std::fprintf(stderr,
                         "Unknown option %s; test_difftest takes --seed=N and --queries=N\n",
                         argv[i]);
            return 2;
        }
    }
    std::printf("seed %u, %d queries per check\n", static_cast<unsigned>(options.seed),
                options.queries);
    ::testing::AddGlobalTestEnvironment(new ks::test::DataSourceLibraries);
    return RUN_ALL_TESTS();
}
