// Password hashing through CNG (bcrypt.dll).
#include "lib/base/platform/process/passwordhash.h"

#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <climits>

namespace ks::os {

namespace {

// An algorithm provider, closed when it goes.
class Provider {
  public:
    // A failed open leaves the handle null, which callers must check through get() before use; the
    // destructor then has nothing to close.
    Provider(const wchar_t* algorithm, ULONG flags) {
        if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&handle_, algorithm, nullptr, flags))) {
            handle_ = nullptr;
        }
    }
    ~Provider() {
        if (handle_ != nullptr) {
            BCryptCloseAlgorithmProvider(handle_, 0);
        }
    }
    // A copy would close the same handle a second time.
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;
    BCRYPT_ALG_HANDLE get() const { return handle_; }

  private:
    BCRYPT_ALG_HANDLE handle_ = nullptr;
};

}  // namespace

bool DerivePbkdf2Sha256(std::string_view password, std::span<const std::uint8_t> salt,
                        std::uint32_t iterations, std::span<std::uint8_t> out) {
    // CNG takes ULONG lengths, 32 bits wide even in 64-bit programs: a size of 4294967296 would be
    // cut to 0 by the casts below.
    if (password.size() > ULONG_MAX || salt.size() > ULONG_MAX || out.size() > ULONG_MAX ||
        iterations == 0) {
        return false;
    }
    // The HMAC flag makes this a keyed provider, which PBKDF2 needs as its pseudorandom function;
    // without it the provider would be a plain SHA-256 hash.
    Provider hmac(BCRYPT_SHA256_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG);
    if (hmac.get() == nullptr) {
        return false;
    }
    // CNG takes non-const buffers but reads the password and the salt only.
    auto* secret = reinterpret_cast<PUCHAR>(const_cast<char*>(password.data()));
    auto* salt_bytes = const_cast<PUCHAR>(salt.data());
    return BCRYPT_SUCCESS(BCryptDeriveKeyPBKDF2(hmac.get(), secret,
                                                static_cast<ULONG>(password.size()), salt_bytes,
                                                static_cast<ULONG>(salt.size()), iterations,
                                                out.data(), static_cast<ULONG>(out.size()), 0));
}

bool SecureRandomBytes(std::span<std::uint8_t> out) {
    // The null provider handle is valid only together with the system-preferred flag, so the two
    // arguments must change together.
    return out.size() <= ULONG_MAX &&
           BCRYPT_SUCCESS(BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()),
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

}  // namespace ks::os
