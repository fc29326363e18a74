#pragma once

#include <utility>

#include "screens/start/RegistrationPopUp.hpp"

namespace zandrel::e2e {

// What a new player types into the registration form.
inline constexpr std::pair<RegistrationPopUp::Field, const char*> NEW_PLAYER[] = {
    {RegistrationPopUp::FIRST, "Tev"},          {RegistrationPopUp::LAST, "Strum"},
    {RegistrationPopUp::EMAIL, "tev@example.org"}, {RegistrationPopUp::MONTH, "7"},
    {RegistrationPopUp::DAY, "24"},             {RegistrationPopUp::YEAR, "2012"},
    {RegistrationPopUp::PARENT_FIRST, "Ma"},    {RegistrationPopUp::PARENT_LAST, "Strum"},
    {RegistrationPopUp::PARENT_EMAIL, "ma@example.org"}};

}  // namespace zandrel::e2e
