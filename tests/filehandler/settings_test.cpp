// Settings: defaults, then the registry, "sqlrecio.ini" of the working
// directory and the environment, each overriding the one before.
#include "runtime/filehandler/settings/settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/filehandler/fh_fixture.h"

namespace {

using ks::fh::FHSETTINGS;
using ks::fh::ReadSettings;
namespace reg = ks::reg;

class SettingsTest : public ks::test::FileHandlerTest {
  protected:
    void Registry(const reg::Value& value) {
        ASSERT_TRUE(
            registry().SetValue(reg::Hive::kLocalMachine, ks::fh::kSettingsKey, value).ok());
    }
    void Profile(const std::string& odbc, const std::string& other = "") {
        Write("sqlrecio.ini", "[ODBC Options]\n" + odbc + "\n[Other Options]\n" + other + "\n");
    }
};

TEST_F(SettingsTest, WithoutSourcesTheDefaultsHold) {
    FHSETTINGS settings = ReadSettings();
    EXPECT_EQ(settings, FHSETTINGS{});
    EXPECT_EQ(settings.query_timeout, 10);
    EXPECT_EQ(settings.lock_timeout, 1);
    EXPECT_EQ(settings.autocommit, 1);
    EXPECT_EQ(settings.concurrency, 1);
    EXPECT_TRUE(settings.error_log_file.empty());
}

struct Source {
    std::optional<reg::Value> registry = {};
    std::string odbc_profile = {};
    std::string other_profile = {};
    std::optional<std::pair<std::string, std::string>> env = {};
};

struct SettingCase {
    const char* what;
    Source source;
    std::function<std::string(const FHSETTINGS&)> read;
    std::string expected;
};

std::string N(std::int32_t n) {
    return std::to_string(n);
}

TEST_F(SettingsTest, SourcesAndTheirConversions) {
    using V = reg::Value;
    const SettingCase cases[] = {
        {"registry lock timeout 0 is 1",
         {V::Dword("TLM_LOCK_TIMEOUT", 0)},
         [](auto& s) { return N(s.lock_timeout); },
         "1"},
        {"profile lock timeout 0 stays",
         {{}, "TLM_LOCK_TIMEOUT=0"},
         [](auto& s) { return N(s.lock_timeout); },
         "0"},
        {"environment lock timeout 0 stays",
         {{}, "", "", {{"TLM_LOCK_TIMEOUT", "0"}}},
         [](auto& s) { return N(s.lock_timeout); },
         "0"},
        {"registry number of the wrong type",
         {V::String("SQL_ATTR_QUERY_TIMEOUT", "20")},
         [](auto& s) { return N(s.query_timeout); },
         "10"},
        {"registry keyword value as DWORD",
         {V::Dword("SQL_ATTR_AUTOCOMMIT", 0)},
         [](auto& s) { return N(s.autocommit); },
         "0"},
        {"registry text",
         {V::String("TLM_DATA_DEFINITIONS", "/defs")},
         [](auto& s) { return s.data_definitions; },
         "/defs"},
        {"registry empty text",
         {V::String("TLM_ERROR_LOG_FILE", "")},
         [](auto& s) { return s.error_log_file; },
         ""},
        {"registry text as DWORD",
         {V::Dword("TLM_ERROR_LOG_FILE", 1)},
         [](auto& s) { return s.error_log_file; },
         ""},
        {"registry conversion",
         {V::String("TLM_TEXT_CONVERSION", "oem2ansi")},
         [](auto& s) { return N(s.text_conversion); },
         "1"},
        {"registry other conversion",
         {V::String("TLM_TEXT_CONVERSION", "ANSI")},
         [](auto& s) { return N(s.text_conversion); },
         "0"},
        {"keyword in lower case",
         {{}, "", "", {{"TLM_VERBOSE", "errors"}}},
         [](auto& s) { return N(s.verbose); },
         "2"},
        {"keyword given as number",
         {{}, "", "", {{"TLM_VERBOSE", "7"}}},
         [](auto& s) { return N(s.verbose); },
         "7"},
        {"unknown keyword keeps the value",
         {V::Dword("TLM_VERBOSE", 1), "", "", {{"TLM_VERBOSE", "maybe"}}},
         [](auto& s) { return N(s.verbose); },
         "1"},
        {"number with a suffix",
         {{}, "SQL_ATTR_QUERY_TIMEOUT=15s"},
         [](auto& s) { return N(s.query_timeout); },
         "15"},
        {"number without digits",
         {{}, "SQL_ATTR_QUERY_TIMEOUT=soon"},
         [](auto& s) { return N(s.query_timeout); },
         "0"},
        {"negative number",
         {{}, "SQL_ATTR_PACKET_SIZE= -512"},
         [](auto& s) { return N(s.packet_size); },
         "-512"},
        {"keyword value with a sign",
         {{}, "SQL_ATTR_TRACE=-1"},
         [](auto& s) { return N(s.trace); },
         "0"},
        {"isolation keyword",
         {{}, "SQL_ATTR_TXN_ISOLATION=SQL_TXN_SERIALIZABLE"},
         [](auto& s) { return N(s.txn_isolation); },
         "8"},
        {"cursor keyword",
         {{}, "SQL_ATTR_CURSOR_TYPE=sql_cursor_static"},
         [](auto& s) { return N(s.cursor_type); },
         "3"},
        {"other options section",
         {{}, "", "TLM_WRITE_ERROR_LOG=Yes"},
         [](auto& s) { return N(s.write_error_log); },
         "1"},
        {"other options only there",
         {{}, "TLM_WRITE_ERROR_LOG=Yes"},
         [](auto& s) { return N(s.write_error_log); },
         "0"},
        {"temporary files keyword",
         {{}, "", "TLM_TEMPORARY_FILES=file"},
         [](auto& s) { return N(s.temporary_files); },
         "1"},
        {"profile overrides registry",
         {V::Dword("SQL_ATTR_LOGIN_TIMEOUT", 5), "SQL_ATTR_LOGIN_TIMEOUT=6"},
         [](auto& s) { return N(s.login_timeout); },
         "6"},
        {"environment overrides profile",
         {V::Dword("SQL_ATTR_LOGIN_TIMEOUT", 5),
          "SQL_ATTR_LOGIN_TIMEOUT=6",
          "",
          {{"SQL_ATTR_LOGIN_TIMEOUT", "7"}}},
         [](auto& s) { return N(s.login_timeout); },
         "7"},
        {"empty profile entry leaves the registry's",
         {V::Dword("SQL_ATTR_LOGIN_TIMEOUT", 5), "SQL_ATTR_LOGIN_TIMEOUT="},
         [](auto& s) { return N(s.login_timeout); },
         "5"},
        {"environment text overrides profile text",
         {{}, "SQL_ATTR_TRACEFILE=a.log", "", {{"SQL_ATTR_TRACEFILE", "b.log"}}},
         [](auto& s) { return s.tracefile; },
         "b.log"},
        {"translation library not from the working directory",
         {{}, "SQL_ATTR_TRANSLATE_LIB=evil.so"},
         [](auto& s) { return s.translate_lib; },
         ""},
        {"translation library from the registry",
         {V::String("SQL_ATTR_TRANSLATE_LIB", "trans.so")},
         [](auto& s) { return s.translate_lib; },
         "trans.so"},
    };
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(c.what);
        registry().DeleteKey(reg::Hive::kLocalMachine, ks::fh::kSettingsKey);
        if (c.source.registry) {
            Registry(*c.source.registry);
        }
        Profile(c.source.odbc_profile, c.source.other_profile);
        std::optional<ks::os::ScopedEnv> env;
        if (c.source.env) {
            env.emplace(c.source.env->first, c.source.env->second);
        }
        EXPECT_EQ(c.read(ReadSettings()), c.expected);
    }
}

TEST(DecimalPrefix, ReadsLikeTheCLibraryWithinRange) {
    const std::pair<const char*, std::int32_t> cases[] = {
        {"42", 42},
        {"  +7x", 7},
        {"-13", -13},
        {"", 0},
        {"x1", 0},
        {"- 1", 0},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(ks::fh::DecimalPrefix(text), value) << text;
    }
}

}  // namespace
