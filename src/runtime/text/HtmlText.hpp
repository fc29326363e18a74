#pragma once

#include <string>
#include <vector>

#include "runtime/text/TextField.hpp"

namespace rt {

// Reads a piece of HTML as text to show, and nothing more: <br> (also
// <br/> and <br />) is a line break, <b>/<strong> and <i>/<em> make what
// they hold bold or italic, character references (&amp;, &#233;, &#xE9;, ...)
// stand for their character, and every other tag is dropped with its
// attributes: no link is followed, no picture or other resource loaded, no
// script run. What lies between tags stays as text, whatever it holds.
class HtmlText {
public:
    HtmlText() = delete;

    // The runs of text in order; neighbouring runs of the same style are joined.
    static std::vector<TextSpan> parse(const std::string& html);
};

}  // namespace rt
