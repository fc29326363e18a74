// zandrel-test-server: the loopback game server for local play.
//   zandrel-test-server [--port N] [--cert FILE --key FILE] [--account NAME:PASSWORD[:FIRST:LAST]]...
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>

#include "FormBody.hpp"
#include "GameServer.hpp"
#include "OpenFileLimit.hpp"
#include "TestCertificates.hpp"
#include "GameSettings.hpp"

using namespace zandrel::testserver;

namespace {

// A volatile sig_atomic_t is what a signal handler may portably write, so the handler sets this
// and main does the stopping.
volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int) { stopRequested = 1; }

// Returns the exit status for main: 0 when help was asked for (`why` is null), 2 after a bad
// command line.
int usage(const char* why) {
    if (why) std::cerr << "zandrel-test-server: " << why << "\n";
    std::cerr << "usage: zandrel-test-server [--port N] [--cert FILE --key FILE] "
                 "[--account NAME:PASSWORD[:FIRST:LAST]]...\n"
                 "Serves the game server on https://127.0.0.1:N (default 8443). Without a certificate it\n"
                 "makes a throwaway one and prints the CA file to give the game as ZANDREL_CA_FILE.\n"
                 "The signature's salt and separator are the game's settings (ZANDREL_SIGN_SALT,\n"
                 "ZANDREL_SIGN_SEPARATOR).\n";
    return why ? 2 : 0;
}

// Splits at each colon and takes two or four parts, so no field can hold a colon: "sam:pw" passes,
// "sam:pw:Sam" does not. `account` is changed only on success.
bool parseAccount(const std::string& text, Account& account) {
    // The server's answers are JSON, which holds only UTF-8 text.
    if (!FormBody::isUtf8(text)) return false;
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        auto colon = text.find(':', start);
        // After the last colon, npos - start is still longer than what is left, so substr takes
        // the whole rest; a trailing colon gives an empty part.
        parts.push_back(text.substr(start, colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    if ((parts.size() != 2 && parts.size() != 4) || parts[0].empty() || parts[1].empty()) return false;
    account.name = parts[0];
    account.password = parts[1];
    // With two parts the login name doubles as the first name; with four, either name may be
    // empty.
    account.firstName = parts.size() == 4 ? parts[2] : parts[0];
    account.lastName = parts.size() == 4 ? parts[3] : "";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 8443;
    std::string certFile, keyFile;
    GameServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--help" || arg == "-h") return usage(nullptr);
        if (arg == "--port") {
            const char* v = value();
            char* end = nullptr;
            long n = v ? std::strtol(v, &end, 10) : -1;
            if (!v || *end || n < 1 || n > 65535) return usage("--port needs a number from 1 to 65535");
            port = static_cast<int>(n);
        } else if (arg == "--cert") {
            const char* v = value();
            if (!v) return usage("--cert needs a file");
            certFile = v;
        } else if (arg == "--key") {
            const char* v = value();
            if (!v) return usage("--key needs a file");
            keyFile = v;
        } else if (arg == "--account") {
            const char* v = value();
            Account account;
            if (!v || !parseAccount(v, account)) return usage("--account needs NAME:PASSWORD[:FIRST:LAST] in UTF-8");
            options.accounts.push_back(account);
        } else {
            return usage(("unknown option " + arg).c_str());
        }
    }
    if (certFile.empty() != keyFile.empty()) return usage("--cert and --key go together");

    auto loaded = zandrel::GameSettings::load();
    if (!loaded.settings) {
        std::cerr << "zandrel-test-server: " << loaded.error << "\n";
        return 1;
    }
    options.signSalt = loaded.settings->signSalt;
    options.signSeparator = loaded.settings->signSeparator;
    options.onRegistered = [](const std::string& name, const std::string& password) {
        std::cout << "registered: user " << name << " password " << password << std::endl;
    };

    if (options.accounts.empty()) {
        Account account{"player", "", "Test", "Player"};
        std::FILE* random = std::fopen("/dev/urandom", "rb");
        unsigned char bytes[6] = {};
        if (!random || std::fread(bytes, 1, sizeof bytes, random) != sizeof bytes) {
            std::cerr << "zandrel-test-server: no randomness for a password\n";
            return 1;
        }
        std::fclose(random);
        for (unsigned char b : bytes) account.password += "abcdefghijkmnpqrstuvwxyz23456789"[b % 32];
        options.accounts.push_back(account);
        std::cout << "account: user " << account.name << " password " << account.password << std::endl;
    }

    std::string throwawayDir;
    if (certFile.empty()) {
        char dirTemplate[] = "/tmp/zandrel-test-server-XXXXXX";
        if (!mkdtemp(dirTemplate)) {
            std::cerr << "zandrel-test-server: cannot make a directory for the certificate\n";
            return 1;
        }
        const std::string dir = dirTemplate;
        throwawayDir = dir;
        try {
            KeyAndCert ca = TestCertificates::makeCa("Zandrel test server CA", 30);
            KeyAndCert server =
                TestCertificates::makeServer(ca, "127.0.0.1", {"IP:127.0.0.1", "DNS:localhost"}, 30);
            certFile = dir + "/server.pem";
            keyFile = dir + "/server-key.pem";
            if (!TestCertificates::writeFile(dir + "/ca.pem", ca.certPem) ||
                !TestCertificates::writeFile(certFile, server.certPem) ||
                !TestCertificates::writeFile(keyFile, server.keyPem)) {
                std::cerr << "zandrel-test-server: cannot write the certificate files in " << dir << "\n";
                return 1;
            }
        } catch (const std::exception& e) {
            std::cerr << "zandrel-test-server: " << e.what() << "\n";
            return 1;
        }
        std::cout << "CA file: " << dir << "/ca.pem" << std::endl;
    }

    std::signal(SIGPIPE, SIG_IGN);
    // Every connection held open is a file; the usual soft limit is 1,024.
    const std::size_t files = OpenFileLimit::raiseTo(static_cast<std::size_t>(options.maxConnections) + 64);
    if (files < static_cast<std::size_t>(options.maxConnections) + 64)
        options.maxConnections = std::max(16, static_cast<int>(files) - 64);
    GameServer server(options);
    const int bound = server.start(certFile, keyFile, port);
    if (bound < 0) {
        std::cerr << "zandrel-test-server: " << server.error() << "\n";
        if (!throwawayDir.empty()) std::filesystem::remove_all(throwawayDir);
        return 1;
    }
    std::cout << "listening on https://127.0.0.1:" << bound << std::endl;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!stopRequested) pause();
    server.stop();
    // The throwaway certificate is of no use once its server has gone.
    if (!throwawayDir.empty()) std::filesystem::remove_all(throwawayDir);
    return 0;
}
