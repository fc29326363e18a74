// Request bodies as the loopback game server reads them, with no socket in
// between: any bytes either fail to decode as a form or give one that
// encodes back to itself, and every form, sent to either controller, is
// answered with a JSON object whose `success` is 0 or 1, never an exception.
// Game requests that read as signed are signed again with the session, so
// that their data reaches the methods behind the signature check. Lines of
// the input are requests in turn to one server, so that one can publish a
// song and the next rate it.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Crypt.hpp"
#include "FormBody.hpp"
#include "GameRequest.hpp"
#include "GameServer.hpp"

using namespace zandrel::testserver;
using json = nlohmann::ordered_json;

namespace {

constexpr const char* SALT = "fuzz-salt";
constexpr const char* SEPARATOR = "fuzz-sep";

std::string encode(const std::string& text) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '*') {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string encode(const FormBody::Form& form) {
    std::string out;
    for (const auto& [name, value] : form) {
        if (!out.empty()) out.push_back('&');
        out += encode(name) + "=" + encode(value);
    }
    return out;
}

void expectAnswer(const std::string& answer) {
    const json reply = json::parse(answer, nullptr, false);
    if (!reply.is_object()) std::abort();
    auto success = reply.find("success");
    if (success == reply.end() || !success->is_number_integer()) std::abort();
    if (*success != 0 && *success != 1) std::abort();
}

void serve(GameServer& server, std::string_view body) {
    auto form = FormBody::decode(body);
    if (!form) return;
    if (FormBody::decode(encode(*form)) != form) std::abort();

    if (form->count("method")) {
        expectAnswer(server.handleRegistration(*form));
        return;
    }
    auto request = GameRequest::read(*form);
    if (!request || request->method == "login") {
        expectAnswer(server.handleGame(*form));
        return;
    }
    const std::string signature =
        zandrel::Crypt::encrypt(server.sessionCode("fuzz"), request->payload, SALT, SEPARATOR);
    const std::string text = "{\"method\":" + json(request->method).dump() +
                             ",\"params\":{\"data\":" + request->payload + ",\"enc_data\":" + json(signature).dump() +
                             "}}";
    expectAnswer(server.handleGame({{"username", "fuzz"}, {"request", text}}));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GameServerOptions options;
    options.signSalt = SALT;
    options.signSeparator = SEPARATOR;
    options.accounts = {{"fuzz", "pw", "Fu", "Zz"}, {"other", "pw2", "Ot", "Her"}};
    options.pageSize = 2;
    options.maxRegistrations = 3;
    options.maxPublishedSongs = 3;
    GameServer server(options);
    const std::string login = R"({"method":"login","params":{"username":"fuzz","password":"pw"}})";
    expectAnswer(server.handleGame({{"username", "fuzz"}, {"request", login}}));

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    for (int line = 0; line < 8 && start <= input.size(); ++line) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        serve(server, input.substr(start, end - start));
        start = end + 1;
    }
    return 0;
}
