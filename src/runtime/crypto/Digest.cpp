/*
 * Turns a byte string into the lower-case hex text of its digest: the public functions pick the
 * algorithm, and one shared helper runs libcrypto and spells out the result.
 */
#include "runtime/crypto/Digest.hpp"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace rt {

namespace {

std::string hexDigest(const EVP_MD* md, std::string_view bytes) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // The || chain stops at the first step that fails, so out and len are read only after a
    // complete digest.
    if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), out, &len) != 1) {
        // Only an allocation failure inside libcrypto gets here.
        throw std::runtime_error("digest failed");
    }
    static const char* const hex = "0123456789abcdef";
    std::string text(len * 2, '0');
    for (unsigned int i = 0; i < len; ++i) {
        // High nibble first: byte 0xA7 becomes "a7".
        text[2 * i] = hex[out[i] >> 4];
        text[2 * i + 1] = hex[out[i] & 0x0f];
    }
    return text;
}

}  // namespace

std::string Digest::md5Hex(std::string_view bytes) { return hexDigest(EVP_md5(), bytes); }
std::string Digest::sha1Hex(std::string_view bytes) { return hexDigest(EVP_sha1(), bytes); }

}  // namespace rt
