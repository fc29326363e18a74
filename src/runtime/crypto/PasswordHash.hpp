#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rt {

// Slow salted password verifiers (Argon2id). A verifier is one text that
// names the function and its cost beside a random salt and the hash, so it
// can be checked later without knowing how it was made.
class PasswordHash {
public:
    // A verifier with a fresh random salt; none when the hash cannot be
    // computed (the memory it needs is not available).
    static std::optional<std::string> make(std::string_view password);

    // Whether the password matches the verifier. A malformed verifier matches
    // nothing.
    static bool verify(std::string_view verifier, std::string_view password);

    // Compares two secrets in time that does not depend on where they differ.
    static bool equal(std::string_view a, std::string_view b);
};

}  // namespace rt
