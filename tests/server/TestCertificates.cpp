/*
 * Makes a certificate authority and server certificates signed by it with OpenSSL, and writes them
 * out as PEM files. Both kinds start from the same unsigned certificate, then get an issuer name
 * and extensions, and are signed last because the signature covers what was set before. Results
 * pass between the steps as PEM text, so the server step parses the authority's key and
 * certificate again.
 */
#include "TestCertificates.hpp"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace zandrel::testserver {

namespace {

// The freeing function is a template argument, so the deleter holds no state, and a throw from
// check() still frees what the handles own.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("certificate: ") + what);
}

KeyPtr newKey() {
    KeyPtr key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key generation");
    return key;
}

KeyPtr readKey(const std::string& pem) {
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    KeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    check(key != nullptr, "reading the key");
    return key;
}

CertPtr readCert(const std::string& pem) {
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    CertPtr cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    check(cert != nullptr, "reading the certificate");
    return cert;
}

// The BIO keeps its buffer, so the text is copied out before the caller frees the BIO.
std::string bioText(BIO* bio) {
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(n));
}

KeyAndCert pemOf(EVP_PKEY* key, X509* cert) {
    BioPtr keyBio(BIO_new(BIO_s_mem()));
    BioPtr certBio(BIO_new(BIO_s_mem()));
    // No cipher and no passphrase are given, so the key is written as unencrypted PEM, which
    // readKey can parse without asking for one.
    check(PEM_write_bio_PrivateKey(keyBio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "writing the key");
    check(PEM_write_bio_X509(certBio.get(), cert) == 1, "writing the certificate");
    return {bioText(keyBio.get()), bioText(certBio.get())};
}

// Takes the value in OpenSSL's configuration syntax, where a leading "critical," marks an
// extension that a verifier must not ignore.
void addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // "hash" and "keyid" are worked out from these two certificates, so the subject's public key
    // must already be set.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    check(ext != nullptr, "extension");
    // X509_add_ext stores a copy, so this one is still ours to free.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// Leaves the issuer, the extensions and the signature to the caller.
CertPtr newCert(EVP_PKEY* key, const std::string& commonName, int days) {
    CertPtr cert(X509_new());
    check(cert != nullptr, "allocation");
    // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    check(RAND_bytes(serial, sizeof serial) == 1, "serial number");
    // Clearing the top bit keeps the number under 2^127, so its signed DER form fits in 16 bytes
    // without a leading zero byte.
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Starts an hour back so that a slightly slow clock still accepts it; the end counts from now,
    // so 2 days are 172800 seconds.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), static_cast<long>(days) * 86400);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    return cert;
}

}  // namespace

KeyAndCert TestCertificates::makeCa(const std::string& commonName, int days) {
    KeyPtr key = newKey();
    CertPtr cert = newCert(key.get(), commonName, days);
    X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
    addExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // The "keyid" in makeServer copies this identifier, so the authority must carry it.
    addExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
    check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signing");
    return pemOf(key.get(), cert.get());
}

KeyAndCert TestCertificates::makeServer(const KeyAndCert& ca, const std::string& commonName,
                                        const std::vector<std::string>& altNames, int days) {
    KeyPtr caKey = readKey(ca.keyPem);
    CertPtr caCert = readCert(ca.certPem);
    KeyPtr key = newKey();
    CertPtr cert = newCert(key.get(), commonName, days);
    X509_set_issuer_name(cert.get(), X509_get_subject_name(caCert.get()));
    addExtension(cert.get(), caCert.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert.get(), caCert.get(), NID_key_usage, "critical,digitalSignature");
    addExtension(cert.get(), caCert.get(), NID_ext_key_usage, "serverAuth");
    addExtension(cert.get(), caCert.get(), NID_authority_key_identifier, "keyid");
    std::string alt;
    for (const auto& n : altNames) alt += (alt.empty() ? "" : ",") + n;
    if (!alt.empty()) addExtension(cert.get(), caCert.get(), NID_subject_alt_name, alt);
    check(X509_sign(cert.get(), caKey.get(), EVP_sha256()) > 0, "signing");
    return pemOf(key.get(), cert.get());
}

bool TestCertificates::writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    // Keys go into these files too: readable by their owner alone.
    std::error_code ignored;
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ignored);
    out << text;
    return static_cast<bool>(out.flush());
}

LoopbackFiles TestCertificates::writeLoopback(const std::string& dir, const std::string& caName) {
    // The authority's private key is not written to disk, so after this call nothing more can be
    // signed with it.
    const KeyAndCert ca = makeCa(caName);
    const KeyAndCert server = makeServer(ca, "127.0.0.1", {"IP:127.0.0.1"});
    LoopbackFiles files{dir + "/ca.pem", dir + "/server.pem", dir + "/server-key.pem"};
    // Stops at the first failed write and leaves the earlier files in place; the directory must
    // already exist.
    if (!writeFile(files.caFile, ca.certPem) || !writeFile(files.certFile, server.certPem) ||
        !writeFile(files.keyFile, server.keyPem))
        throw std::runtime_error("cannot write the test certificates into " + dir);
    return files;
}

}  // namespace zandrel::testserver
