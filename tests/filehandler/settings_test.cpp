// Settings: defaults, then the registry, "sqlrecio.ini" of the working
// directory and the environment, each overriding the one before.
#include "runtime/filehandler/settings/settings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "runtime/settingrows/settingrows.h"
#include "tests/filehandler/fh_fixture.h"

namespace {

using ks::fh::FHSETTINGS;
using ks::fh::ReadSettings;
namespace reg = ks::reg;

// Puts values into the registry, "sqlrecio.ini" and the environment, calls ReadSettings and
// compares what comes back. One test goes through hand-written cases of single settings; two
// others walk the setting rows themselves, so that a row added there is tested as well. The
// sources outlive a single read, so the loops must clear or replace what the previous round left
// before they read again. The last test checks the number parser on its own.
class SettingsTest : public ks::test::FileHandlerTest {
  protected:
    // A failed ASSERT leaves only this helper, not the test that called it, which then goes on
    // with the value unset.
    void Registry(const reg::Value& value) {
        ASSERT_TRUE(
            registry().SetValue(reg::Hive::kLocalMachine, ks::fh::kSettingsKey, value).ok());
    }
    // Both sections are written on each call, so a call with empty texts also takes away the
    // entries of the call before.
    void Profile(const std::string& odbc, const std::string& other = "") {
        Write("sqlrecio.ini", "[ODBC Options]\n" + odbc + "\n[Other Options]\n" + other + "\n");
    }
};

TEST_F(SettingsTest, WithoutSourcesTheDefaultsHold) {
    FHSETTINGS settings = ReadSettings();
    // Comparing with a fresh FHSETTINGS would still hold if a default were changed by mistake, so
    // the numbers below pin the values themselves.
    EXPECT_EQ(settings, FHSETTINGS{});
    EXPECT_EQ(settings.query_timeout, 10);
    EXPECT_EQ(settings.lock_timeout, 1);
    EXPECT_EQ(settings.autocommit, 1);
    EXPECT_EQ(settings.concurrency, 1);
    EXPECT_TRUE(settings.error_log_file.empty());
}

// The cases fill this by position, in the order of rising precedence. The default initialisers let
// a case stop early: {{}, "X=1"} gives a profile entry and no other source.
struct Source {
    std::optional<reg::Value> registry = {};
    std::string odbc_profile = {};
    std::string other_profile = {};
    std::optional<std::pair<std::string, std::string>> env = {};
};

// The reader turns its one setting into text, so that numbers and texts share a single expected
// column.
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
    // The sources differ in their rules. A lock time-out of 0 becomes 1 from the registry but
    // stays 0 from the profile or the environment. A registry value of the wrong type is ignored,
    // so the query time-out keeps its 10. In text, "15s" reads as 15 and "soon" as 0, not as the
    // default, whereas an unknown keyword keeps the value of the source before.
    // SQL_ATTR_TRANSLATE_LIB is taken from the registry but not from the profile.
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
        // Registry values last from case to case; without this, a case that gives none would read
        // the one before.
        registry().DeleteKey(reg::Hive::kLocalMachine, ks::fh::kSettingsKey);
        if (c.source.registry) {
            Registry(*c.source.registry);
        }
        Profile(c.source.odbc_profile, c.source.other_profile);
        // Declared outside the "if" so that the variable is still set when ReadSettings runs
        // below; inside, it would be gone at the closing brace.
        std::optional<ks::os::ScopedEnv> env;
        if (c.source.env) {
            env.emplace(c.source.env->first, c.source.env->second);
        }
        EXPECT_EQ(c.read(ReadSettings()), c.expected);
    }
}

namespace rows = ks::settingrows;

// Both row tests skip the rows that this refuses: a row must belong to the handler and also be
// read at run time.
bool HandlerReads(const rows::SettingRow& row) {
    return rows::Holds(row.programs, rows::Programs::kHandler) && row.RunTimeReads();
}

// Every word of a row's keywords reads as the keyword's value, in any case,
// from the environment and from the row's section of "sqlrecio.ini"; a
// keyword also reads as its number.
TEST_F(SettingsTest, EveryKeywordOfTheRowsReadsAsItsValue) {
    int words = 0;
    for (const rows::SettingRow* row : rows::kRows) {
        if (!HandlerReads(*row)) {
            continue;
        }
        for (const rows::Keyword& keyword : row->keywords) {
            // An empty word cannot be tested as an entry: an empty profile entry counts as not
            // given.
            if (keyword.word.empty()) {
                continue;
            }
            ++words;
            SCOPED_TRACE(std::string(row->name) + "=" + std::string(keyword.word));
            std::string lower(keyword.word);
            for (char& c : lower) {
                // tolower is undefined for negative values other than EOF, and a plain char may be
                // negative, hence the cast to unsigned char.
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            const std::string line = std::string(row->name) + "=" + lower;
            // Empties the profile of the previous word, so that by_word comes from the environment
            // alone.
            Profile("");
            FHSETTINGS by_word;
            {
                // The inner block ends the variable before the profile is read. Were it still set,
                // it would override the profile and the last check would pass without the entry
                // being read.
                ks::os::ScopedEnv env(std::string(row->name), lower);
                by_word = ReadSettings();
            }
            // A word may stand for the default, and then nothing may change; another word must
            // change something. Yes for TLM_WRITE_ERROR_LOG gives 1 against a default of 0, so the
            // settings must differ.
            EXPECT_EQ(by_word == FHSETTINGS{}, keyword.value == row->handler_default);
            if (row->kind == rows::Kind::kKeyword) {
                ks::os::ScopedEnv env(std::string(row->name), std::to_string(keyword.value));
                EXPECT_EQ(ReadSettings(), by_word);
            }
            // An entry counts only in its row's own section: TLM_WRITE_ERROR_LOG under [ODBC
            // Options] has no effect.
            if (row->section == rows::Section::kOdbc) {
                Profile(line);
            } else {
                Profile("", line);
            }
            EXPECT_EQ(ReadSettings(), by_word);
        }
    }
    // Keeps the test from passing on an empty loop, should the filter or the rows stop yielding
    // keywords.
    EXPECT_GE(words, 31);
}

// Each setting of the file handler's rows lands in a member of its own: a
// registry value given for one row alone changes the settings, and no two
// rows change them alike. A value of the other type is ignored.
TEST_F(SettingsTest, EachSettingRowFillsAMemberOfItsOwn) {
    using V = reg::Value;
    std::vector<FHSETTINGS> read;
    for (const rows::SettingRow* row : rows::kRows) {
        if (!HandlerReads(*row)) {
            continue;
        }
        SCOPED_TRACE(row->name);
        const std::string name(row->name);
        const bool dword = row->kind == rows::Kind::kNumber || row->kind == rows::Kind::kKeyword;
        registry().DeleteKey(reg::Hive::kLocalMachine, ks::fh::kSettingsKey);
        // First the wrong type under the right name: the settings must stay wholly at their
        // defaults. The right type then replaces it under the same name.
        Registry(dword ? V::String(name, "5") : V::Dword(name, 5));
        EXPECT_EQ(ReadSettings(), FHSETTINGS{});
        // A conversion takes only its known words, so the first of them is used. Other texts carry
        // the row's name, which makes them differ from row to row.
        const std::string text = row->kind == rows::Kind::kConversion
                                     ? std::string(row->keywords.front().word)
                                     : "x-" + name;
        // Adding 7 keeps the value off the default whatever that is: the query time-out goes from
        // 10 to 17, the lock time-out from 1 to 8.
        Registry(dword ? V::Dword(name, static_cast<std::uint32_t>(row->handler_default + 7))
                       : V::String(name, text));
        read.push_back(ReadSettings());
        EXPECT_NE(read.back(), FHSETTINGS{});
        // Compares the newest result with the earlier ones, leaving out itself at the end. Two
        // number rows of equal default that filled the same member would come out alike here.
        for (std::size_t other = 0; other + 1 < read.size(); ++other) {
            EXPECT_NE(read[other], read.back()) << other;
        }
    }
    // The rows read here must match SettingNames in number, and the fixed count has to be raised
    // together with them when a setting is added.
    EXPECT_EQ(read.size(), ks::fh::SettingNames().size());
    EXPECT_EQ(read.size(), 23u);
}

TEST(DecimalPrefix, ReadsLikeTheCLibraryWithinRange) {
    // Leading blanks and one sign are accepted, and reading stops at the first character that is
    // no digit, so "  +7x" gives 7 and "- 1" gives 0. Values out of range stop at the 32-bit
    // limits. The lowest is written as a subtraction because 2147483648 does not fit an int before
    // the minus applies.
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
