// Stored forms of passwords: the legacy scramble's known vectors, PBKDF2 of
// the platform's library against published vectors, and the hashed form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/base/platform/process/passwordhash.h"
#include "lib/brisant/records/adminrecords.h"
#include "lib/brisant/records/storedpassword.h"
#include "tests/support/hex_bytes.h"

namespace ks::brisant {
namespace {

std::string Hex(std::span<const std::uint8_t> bytes) {
    return ks::test::ToHex({bytes.begin(), bytes.end()});
}

TEST(LegacyForm, KnownVectorsOfTheScramble) {
    struct Case {
        const char* user;
        const char* password;
        DBCLEN length;
        const char* form;
    };
    const Case cases[] = {
        {"ADMIN", "s3cret", 8, "223883DD76960E77"},
        {"USER  ", "pw", 5, "AAD445B978"},  // trailing blanks of the id left out; odd length
        {"U", "", 8, "0000000000000000"},   // an empty password stays all zero
        {"X", "0123456789", 8, "C189919986A6C6F0"},  // only the first eight bytes count
        {"", "a", 12, "0A87D91CF23E24536AA9C06D"},
        {"ABCDEFGHIJ", "p", 4, "8C14C9F6"},  // only the first four bytes of the id
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        std::vector<std::uint8_t> out(static_cast<std::size_t>(c.length) + 1, 0xEE);
        BNEncodePasswordS(c.user, DBC_NTS, c.password, DBC_NTS, out.data(), c.length);
        EXPECT_EQ(out.back(), 0xEE) << "no byte written past the output";
        out.pop_back();
        EXPECT_EQ(Hex(out), c.form);
    }
    std::uint8_t untouched = 0xEE;
    BNEncodePasswordS("U", DBC_NTS, "p", DBC_NTS, &untouched, 0);
    EXPECT_EQ(untouched, 0xEE);
}

TEST(PasswordHash, Pbkdf2MatchesPublishedVectors) {
    struct Case {
        std::string password;
        std::vector<std::uint8_t> salt;
        std::uint32_t iterations;
        const char* hash;
    };
    const Case cases[] = {
        {"passwd",
         {'s', 'a', 'l', 't'},
         1,
         "55AC046E56E3089FEC1691C22544B605F94185216DDE0465E68B9D57C20DACBC"},
        {"Password",
         {'N', 'a', 'C', 'l'},
         80000,
         "4DDCD8F60B98BE21830CEE5EF22701F9641A4418D04C0414AEFF08876B34AB56"},
        {"", std::vector<std::uint8_t>(16, 0), 1,
         "C8C2EF93624F53F746AD5664441F9E04F1DDE6C84F8F0A06689D9F4EF61EC1BD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        std::vector<std::uint8_t> out(32);
        ASSERT_TRUE(os::DerivePbkdf2Sha256(c.password, c.salt, c.iterations, out));
        EXPECT_EQ(Hex(out), c.hash);
    }
}

TEST(StoredForm, AHashTakesItsPasswordOnlyAndNeverRepeatsItsSalt) {
    const std::vector<std::uint8_t> first = StorePassword("ADMIN", "s3cret", 128);
    const std::vector<std::uint8_t> second = StorePassword("ADMIN", "s3cret", 128);
    ASSERT_EQ(first.size(), kHashedFormLength);
    EXPECT_TRUE(IsHashedForm(first));
    EXPECT_NE(first, second);
    EXPECT_EQ(CheckPassword("ADMIN", "s3cret", first), PasswordCheck::kMatches);
    EXPECT_EQ(CheckPassword("ADMIN", "s3cret", second), PasswordCheck::kMatches);
    for (const char* wrong : {"", "s3cre", "s3cret ", "S3CRET"}) {
        EXPECT_EQ(CheckPassword("ADMIN", wrong, first), PasswordCheck::kRefused) << wrong;
    }
    // A column that pads the form with zeros still holds it.
    std::vector<std::uint8_t> padded = first;
    padded.resize(128, 0);
    EXPECT_EQ(CheckPassword("ADMIN", "s3cret", padded), PasswordCheck::kMatches);
    // The stored form is no password, hex or raw.
    EXPECT_EQ(CheckPassword("ADMIN", Hex(first), first), PasswordCheck::kRefused);
}

TEST(StoredForm, ShortColumnsKeepTheLegacyFormAndItIsRecognised) {
    const std::vector<std::uint8_t> legacy = StorePassword("ADMIN", "s3cret", 8);
    EXPECT_EQ(Hex(legacy), "223883DD76960E77");
    EXPECT_FALSE(IsHashedForm(legacy));
    EXPECT_EQ(CheckPassword("ADMIN", "s3cret", legacy), PasswordCheck::kMatchesLegacyForm);
    EXPECT_EQ(CheckPassword("ADMIN", "223883DD76960E77", legacy), PasswordCheck::kRefused);
    EXPECT_EQ(CheckPassword("OTHER", "s3cret", legacy), PasswordCheck::kRefused);
    // Eight bytes of legacy form in a wider column that pads with zeros.
    std::vector<std::uint8_t> wide = legacy;
    wide.resize(128, 0);
    EXPECT_EQ(CheckPassword("ADMIN", "s3cret", wide), PasswordCheck::kMatchesLegacyForm);
    // No stored bytes: only the empty password.
    EXPECT_EQ(CheckPassword("ADMIN", "", {}), PasswordCheck::kMatchesLegacyForm);
    EXPECT_EQ(CheckPassword("ADMIN", "x", {}), PasswordCheck::kRefused);
}

TEST(StoredForm, ADamagedHashIsRefusedNotRun) {
    std::vector<std::uint8_t> form = StorePassword("U", "pw", 128);
    ASSERT_EQ(form.size(), kHashedFormLength);
    std::vector<std::uint8_t> endless = form;
    endless[5] = endless[6] = endless[7] = endless[8] = 0xFF;  // 4294967295 rounds
    EXPECT_EQ(CheckPassword("U", "pw", endless), PasswordCheck::kRefused);
    std::vector<std::uint8_t> none = form;
    none[5] = none[6] = none[7] = none[8] = 0;
    EXPECT_EQ(CheckPassword("U", "pw", none), PasswordCheck::kRefused);
    std::vector<std::uint8_t> flipped = form;
    flipped.back() ^= 1;
    EXPECT_EQ(CheckPassword("U", "pw", flipped), PasswordCheck::kRefused);
}

}  // namespace
}  // namespace ks::brisant
