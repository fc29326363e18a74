#pragma once

#include <string>

#include "screens/misc/InputText.hpp"
#include "screens/production/tabs/AlbumTabPage.hpp"

namespace zandrel {

// The cover tab for the title: the title field, and the palette twice, for
// the title's colour and for its shadow's.
class TitleEntryTab : public AlbumTabPage {
public:
    static constexpr struct {
        const char *tentry, *title, *textcol, *shadcol;
    } TEXT{.tentry = "vtStr514", .title = "vtStr513", .textcol = "vtStr449", .shadcol = "vtStr448"};
    static constexpr const char* ART_FIELD = "AlbumTitleEntryBack";
    static constexpr const char* NAME_FIELD = "albumTitleField";
    static constexpr int MAX_CHARS = 30;

    // What the page reports; one record, reused for every report.
    struct Update {
        static constexpr const char* TEXT_UPDATE = "textUpdate";
        static constexpr const char* COLOR_UPDATE = "colorUpdate";
        static constexpr const char* SHADOW_UPDATE = "shadowUpdate";
        std::string type;
        std::string text;  // textUpdate: the whole title
        int index = 0;     // colorUpdate, shadowUpdate: the palette index
    };

    // Empties the field.
    void reset() override;
    void remove() override;

    const InputTextPtr& field() const { return _field; }

protected:
    void generateTab() override;

private:
    void report(const char* type, int index);

    InputTextPtr _field;
    Update _update;
};

}  // namespace zandrel
