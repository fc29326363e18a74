#pragma once

#include "screens/misc/inputtypes/MobileInputText.hpp"

namespace zandrel {

// The text-entry widget the screens make.
class InputText : public MobileInputText {
public:
    using MobileInputText::MobileInputText;
};

using InputTextPtr = std::shared_ptr<InputText>;

}  // namespace zandrel
