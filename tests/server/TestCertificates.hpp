#pragma once

#include <string>
#include <vector>

namespace zandrel::testserver {

// A private key and its certificate, both PEM.
struct KeyAndCert {
    std::string keyPem;
    std::string certPem;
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
};

}  // namespace zandrel::testserver
