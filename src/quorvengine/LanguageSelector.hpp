#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/Container.hpp"
#include "runtime/display/DisplayFwd.hpp"
#include "runtime/event/CallbackList.hpp"

namespace zandrel {

// The title screen's language control: the current language's own name on a
// black bar; each click steps to the next language, stores the choice and
// tells its listeners. Its clicks do not reach what lies beneath.
class LanguageSelector : public rt::Container {
public:
    static constexpr const char* LOC_LANGUAGE = "vtStr000";

    LanguageSelector();
    ~LanguageSelector() override;

    // Called once after each change of language, while the connection lasts.
    [[nodiscard]] rt::Connection onChange(std::function<void()> listener);
    // Stops listening, detaches, and drops the label and the language list.
    void remove();

    // What else a change of language must rebuild at once (the shared
    // pop-up, the toasts, the switcher's loading text) registers here; hooks
    // run in the order added, before the selector's own listeners.
    [[nodiscard]] static rt::Connection addLanguageChangeHook(std::function<void()> hook);

    int currentIndex() const { return _currentIndex; }
    const std::shared_ptr<rt::TextField>& label() const { return _text; }
    const std::shared_ptr<rt::Shape>& bar() const { return _shape; }

private:
    void buildLabel();
    void step();

    std::vector<std::string> _list;
    int _currentIndex = -1;
    std::shared_ptr<rt::TextField> _text;
    std::shared_ptr<rt::Shape> _shape;
    rt::CallbackList<> _listeners;
    std::vector<rt::Connection> _pointerListeners;
};

}  // namespace zandrel
