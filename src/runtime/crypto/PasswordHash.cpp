#include "runtime/crypto/PasswordHash.hpp"

#include <sodium.h>

#include <stdexcept>

namespace rt {

namespace {

void ensureSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium cannot start");
}

}  // namespace

std::optional<std::string> PasswordHash::make(std::string_view password) {
    ensureSodium();
    char out[crypto_pwhash_STRBYTES];
    // The interactive cost: about a tenth of a second, once per login.
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return std::nullopt;
    }
    return std::string(out);
}

bool PasswordHash::verify(std::string_view verifier, std::string_view password) {
    ensureSodium();
    // Only verifiers of the form make() writes; the library reads a
    // NUL-terminated text shorter than its buffer.
    static constexpr std::string_view PREFIX = "$argon2id$";
    if (verifier.size() >= crypto_pwhash_STRBYTES || verifier.substr(0, PREFIX.size()) != PREFIX ||
        verifier.find('\0') != std::string_view::npos) {
        return false;
    }
    std::string text(verifier);
    // The cost is read from the verifier: a stored one claiming more passes
    // than make() writes would hold the caller for years.
    if (crypto_pwhash_str_needs_rehash(text.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                       crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        return false;
    }
    return crypto_pwhash_str_verify(text.c_str(), password.data(), password.size()) == 0;
}

bool PasswordHash::equal(std::string_view a, std::string_view b) {
    ensureSodium();
    // Hash both first so the comparison covers equal lengths.
    unsigned char ha[crypto_generichash_BYTES], hb[crypto_generichash_BYTES];
    crypto_generichash(ha, sizeof ha, reinterpret_cast<const unsigned char*>(a.data()), a.size(), nullptr, 0);
    crypto_generichash(hb, sizeof hb, reinterpret_cast<const unsigned char*>(b.data()), b.size(), nullptr, 0);
    return sodium_memcmp(ha, hb, sizeof ha) == 0;
}

}  // namespace rt
