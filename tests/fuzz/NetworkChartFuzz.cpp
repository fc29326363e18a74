// Any bytes as a published song's chart text from the song network: the
// first byte picks whether the rest is the text as sent or the bytes the
// Base64 text holds (written in lines with "\n" escapes, as the server
// sends them). The gig screen's request is either refused with
// SongRecordError or ScreenRequestError, or it is a network gig of the song
// as named, whose loops lie sorted by start, the same request every time.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runtime/crypto/Base64.hpp"
#include "screens/ScreenRequestError.hpp"
#include "screens/ScreenRequests.hpp"
#include "screens/network/NetworkSelectionScreen.hpp"
#include "server/ServerReply.hpp"
#include "songs/SongRecordError.hpp"

using zandrel::NetworkSelectionScreen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        text = rt::Base64::encode(text);
        for (size_t at; (at = text.find('\n')) != std::string::npos;) text.replace(at, 1, "\\n");
    }
    const zandrel::SongInfoReply info{zandrel::ReplyOutcome::ACCEPTED, text, 3.5};
    zandrel::ScreenData request;
    try {
        const nlohmann::json chart = NetworkSelectionScreen::decodeChart(text);
        if (!chart.is_array() || chart.empty()) std::abort();
        request = NetworkSelectionScreen::buildRequest("new", 4242, "Night Bus", info);
    } catch (const zandrel::SongRecordError&) {
        return 0;
    } catch (const zandrel::ScreenRequestError&) {
        return 0;
    }
    const zandrel::PerformanceRequest r = zandrel::ScreenRequests::performance(request);
    if (r.mode != zandrel::PerformanceRequest::Mode::Network || r.networkId != 4242 || r.name != "Night Bus" ||
        r.franchise || r.rating != 3.5)
        std::abort();
    const auto& loops = r.song["array"];
    if (!loops.is_array() || loops.empty()) std::abort();
    for (size_t i = 1; i < loops.size(); ++i)
        if (loops[i]["st"].get<double>() < loops[i - 1]["st"].get<double>()) std::abort();
    if (NetworkSelectionScreen::buildRequest("new", 4242, "Night Bus", info) != request) std::abort();
    return 0;
}
