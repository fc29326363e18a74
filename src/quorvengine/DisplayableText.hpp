#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace zandrel {

// A text to show: one string or a sequence of strings. Each piece that is a
// localisation id is shown translated and any other piece (a name, a number,
// a line feed) as it is; the pieces are joined without separators.
class DisplayableText;

// Where game data sends a toast; Main wires it to the toast queue.
using ToastHook = std::function<void(const DisplayableText& text)>;

class DisplayableText {
public:
    DisplayableText() = default;
    DisplayableText(const char* text) : _pieces{text ? std::string(text) : std::string()} {}
    DisplayableText(const std::string& text) : _pieces{text} {}
    DisplayableText(std::initializer_list<std::string> pieces) : _pieces(pieces) {}
    DisplayableText(std::vector<std::string> pieces) : _pieces(std::move(pieces)) {}

    // A text shown exactly as written, never looked up in the text table
    // (what the game server sends).
    static DisplayableText literal(std::string text) {
        DisplayableText t(std::move(text));
        t._literal = true;
        return t;
    }

    const std::vector<std::string>& pieces() const { return _pieces; }
    bool isLiteral() const { return _literal; }
    // Whether a piece as written (before translation) holds a line feed.
    bool hasLineFeed() const;
    bool empty() const;

    friend bool operator==(const DisplayableText&, const DisplayableText&) = default;

private:
    std::vector<std::string> _pieces;
    bool _literal = false;
};

}  // namespace zandrel
