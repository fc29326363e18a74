/*
 * Helpers shared by the art tests; ART_FIXTURES must be defined by the build as the fixture
 * directory.
 */
#pragma once

#include <cctype>
#include <cstdint>
#include <string>

#include "runtime/art/ArtLibrary.hpp"
#include "runtime/display/BitmapData.hpp"

inline std::string fixture(const std::string& file) { return std::string(ART_FIXTURES) + "/" + file; }

inline std::shared_ptr<rt::Clip> loadFixture(const std::string& file) { return rt::ArtLibrary::loadFile(fixture(file)); }

// For 0x804D96FF this gives 0x80.
inline uint32_t alphaOf(uint32_t argb) { return argb >> 24; }
inline uint32_t rgbOf(uint32_t argb) { return argb & 0xFFFFFF; }

// A GoogleTest case name from a case's description.
inline std::string caseName(std::string text) {
    // GoogleTest rejects spaces and punctuation in case names: "half scale" becomes half_scale.
    for (char& ch : text)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return text;
}
