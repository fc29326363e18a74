#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "FormBody.hpp"

namespace zandrel::testserver {

// A request of the game controller as its form carries it: `username` and
// `request`, the request a JSON envelope {"method":…,"params":…}. The login's
// params hold the name and password; every other method's params hold its
// data object and then its signature, the data standing in the text exactly
// as it was signed.
struct GameRequest {
    std::string userName;
    std::string method;
    // "login": as sent, absent when not texts.
    std::optional<std::string> loginName, password;
    // Every other method: the data object's text as signed, the object, and the signature.
    std::string payload;
    nlohmann::ordered_json data;
    std::string signature;

    // None when the form or its envelope is malformed.
    static std::optional<GameRequest> read(const FormBody::Form& form);
};

}  // namespace zandrel::testserver
