#pragma once

#include <string>
#include <vector>

namespace zandrel::testserver {

// A private key and its certificate, both PEM.
struct KeyAndCert {
    std::string keyPem;
    std::string certPem;
};

// The three PEM files of a loopback server: its CA's certificate, its own and its key.
struct LoopbackFiles {
    std::string caFile;
    std::string certFile;
    std::string keyFile;
};

// Certificates made on the spot (P-256 keys) for a loopback server.
class TestCertificates {
public:
    // A self-signed certificate authority.
    static KeyAndCert makeCa(const std::string& commonName, int days = 2);
    // A server certificate signed by `ca`, valid for `altNames`
    // ("IP:127.0.0.1", "DNS:localhost", ...).
    static KeyAndCert makeServer(const KeyAndCert& ca, const std::string& commonName,
                                 const std::vector<std::string>& altNames, int days = 2);
    // Writes `text` to `path`; false when it cannot.
    static bool writeFile(const std::string& path, const std::string& text);
    // A new CA and a certificate for 127.0.0.1 signed by it, written as
    // ca.pem, server.pem and server-key.pem into `dir`; throws when they cannot be written.
    static LoopbackFiles writeLoopback(const std::string& dir, const std::string& caName);
};

}  // namespace zandrel::testserver
