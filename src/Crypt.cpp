/*
 * Derives a hex signature from a key, a payload and a salt by nesting MD5 and SHA-1. The
 * two-argument form takes salt and separator from the current settings and passes them to the
 * other.
 */
#include "Crypt.hpp"

#include "GameSettings.hpp"
#include "runtime/crypto/Digest.hpp"

namespace zandrel {

using rt::Digest;

std::string Crypt::encrypt(const std::string& key, const std::string& payload, const std::string& salt,
                           const std::string& separator) {
    if (key.empty()) return {};
    const std::string s = Digest::md5Hex(Digest::sha1Hex(salt));
    const std::string d = Digest::md5Hex(Digest::sha1Hex(Digest::md5Hex(payload)));
    std::string joined;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (i) joined += separator;
        std::string part(1, key[i]);
        // For the key "ab", "a" is hashed with the payload digest d and "b" with the salt digest
        // s.
        part += i % 2 == 0 ? d : s;
        joined += Digest::sha1Hex(Digest::md5Hex(part));
    }
    return Digest::sha1Hex(joined + d);
}

std::string Crypt::encrypt(const std::string& key, const std::string& payload) {
    const auto& settings = GameSettings::current();
    return encrypt(key, payload, settings.signSalt, settings.signSeparator);
}

}  // namespace zandrel
