// Any bytes as the answer of a server request: the queue's reply text and
// every reader must take them without crashing, hanging or throwing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "server/RequestHandler.hpp"
#include "server/ServerReply.hpp"

using namespace zandrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string answer(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> text = RequestHandler::replyText(answer);
    const unsigned ok = RequestHandler::SUCCESS;

    std::string error;
    if (auto reply = ServerReply::parse(text, &error)) {
        ServerReply::success(*reply);
    }
    ServerReply::outcome(ok, text);
    ServerReply::readLogin(ok, text);
    ServerReply::readRegistration(ok, text);
    ServerReply::readPolicy(ok, text);
    ServerReply::readDownload(ok, text);
    auto songs = ServerReply::readSongList(ok, text);
    for (const auto& song : songs.songs) (void)song.songName.size();
    ServerReply::readSongInfo(ok, text);
    auto board = ServerReply::readLeaderboard(ok, text);
    for (const auto& row : board.entries) (void)row.scoresText.size();
    ServerReply::readAssignment(ok, text);
    return 0;
}
