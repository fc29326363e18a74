#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include <vector>

#include "quorvengine/DisplayableText.hpp"
#include "runtime/display/Container.hpp"

namespace rt {
class TextField;
}

namespace zandrel {

class ClickableObject;
class RankingDisplay;

// The status board on the headquarters' desk: a monitor that slides up from
// the bottom edge with who plays, the game day, cash, savings, fame and the
// six members' training levels. It only reads the profile.
class HQStatus {
public:
    using CloseCallback = std::function<void()>;

    static constexpr struct {
        const char *full, *band, *playguest, *day, *money, *bankmoney, *fame, *instlvl;
    } TEXT{.full = "vtStr201", .band = "vtStr047", .playguest = "vtStr374", .day = "vtStr123", .money = "vtStr318",
           .bankmoney = "vtStr316", .fame = "vtStr184", .instlvl = "vtStr309"};
    // The members in instrument-type order: Tev, Orrik, Yenna, Ildra, Kesh, Quessa.
    static constexpr std::array<const char*, 6> MEMBERS = {"vtStr576", "vtStr267", "vtStr587",
                                                           "vtStr389", "vtStr060", "vtStr357"};
    static constexpr struct {
        const char *monitor, *close, *star;
    } ART{.monitor = "HQMonitor", .close = "HQMonitorExit", .star = "NetworkStar"};
    static constexpr double SLIDE_SECONDS = 0.5;
    static constexpr double STAR_SECONDS = 2;

    static constexpr struct {
        const char *panel, *close, *cash, *stars;
    } NAME{.panel = "hqStatus", .close = "hqStatusClose", .cash = "hqStatusCash", .stars = "hqStatusStars"};

    explicit HQStatus(CloseCallback onClose);
    ~HQStatus();
    HQStatus(const HQStatus&) = delete;
    HQStatus& operator=(const HQStatus&) = delete;

    void show(rt::Container& parent);
    void remove();

    // The fame as the board writes it: cut to two decimals, no trailing zeros.
    static std::string fameFigure(double fame);
    // One text of the board, frozen when it is built: placed by its left end,
    // or by its right end, in design units from the bottom centre.
    struct Row {
        std::string name;
        DisplayableText text;
        double size;
        double x;
        double y;
        bool rightEnd = false;
    };
    static constexpr double X0 = -340;
    // Every row as the profile and the device's user records give it now, in
    // board order: name, band, day, cash label, savings, fame, the levels
    // heading, then each member's name and level.
    static std::vector<Row> rows();

    // For inspection.
    const std::shared_ptr<rt::Container>& panel() const { return _panel; }
    const std::shared_ptr<ClickableObject>& closeButton() const { return _close; }
    const std::shared_ptr<rt::TextField>& cashField() const { return _moneyDisplay; }
    const std::shared_ptr<RankingDisplay>& stars() const { return _rankingDisplay; }
    double boardHeight() const { return _height; }

private:
    void onClose();
    void onCloseComplete();

    std::shared_ptr<rt::Container> _panel;
    CloseCallback _onClose;
    std::shared_ptr<ClickableObject> _close;
    std::shared_ptr<rt::TextField> _moneyDisplay;
    std::shared_ptr<RankingDisplay> _rankingDisplay;
    double _height = 0;
};

}  // namespace zandrel
