// Machines without installed locales still get a locale with a decimal comma
// for the formatting tests: it is compiled into a temporary directory with
// localedef and found through LOCPATH.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class CommaLocale : public testing::Environment {
  public:
    void SetUp() override {
        if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
            std::setlocale(LC_NUMERIC, "C");
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "kslocale.XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        directory_ = pattern;
        std::string command =
            "localedef -i de_DE -f UTF-8 '" + directory_.string() + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            setenv("LOCPATH", directory_.c_str(), 1);
        }
    }
    void TearDown() override {
        if (!directory_.empty()) {
            unsetenv("LOCPATH");
            std::filesystem::remove_all(directory_);
        }
    }

  private:
    std::filesystem::path directory_;
};

[[maybe_unused]] testing::Environment* const kCommaLocale =
    testing::AddGlobalTestEnvironment(new CommaLocale);

}  // namespace
