#pragma once

#include <string>

namespace zandrel {

// The signature that accompanies every game-method request but the login.
class Crypt {
public:
    // Signs `payload` (the JSON text of a request's data) with the session
    // code `key`, using the salt and separator of the settings. An empty key
    // gives the empty signature.
    static std::string encrypt(const std::string& key, const std::string& payload);

    // The same with the salt and the separator given.
    static std::string encrypt(const std::string& key, const std::string& payload, const std::string& salt,
                               const std::string& separator);
};

}  // namespace zandrel
