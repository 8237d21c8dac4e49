// What the page's scripts may ask of the running game, for the browser tests (tests/web) and
// anyone looking at the game from the browser's console:
//   _qvGameState()   the screen that is shown, as a JSON text (page.js parses it: quorvaleState())
//   _qvFetchFromPage(url, limit, seconds, id)   one GET through the game's own HTTP client, with its
//                    address check, its body limit (`limit` bytes when above 0, never above the
//                    client's) and its total timeout (set to `seconds` first when above 0); the
//                    answer goes to the page's quorvaleFetched(id, answer)
// The state is read at the call and changes nothing; a fetch's answer only reaches the page.
#include "games/MiniGameLayer.h"
#include "menu/MainMenu.h"
#include "platform/web/WebBrowser.h"
#include "results/GameLayerResult.h"

#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/Scene.h"

#include <emscripten/emscripten.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

// The node's centre in window pixels (y up).
nlohmann::json centreOf(const engine::Node* node)
{
    const engine::Size size = node->size();
    const engine::Vec2 centre = node->toWorld(engine::Vec2(size.width / 2, size.height / 2));
    return {centre.x, centre.y};
}

// What a game and its result overlay show: the game, its state and score, and once the card is
// up and its buttons work, where its share button is; in a Play-All run its place in the run and
// whether the run's chart is drawn.
void describeGame(const MiniGameLayer& game, nlohmann::json& state)
{
    state["screen"] = "game";
    state["game"] = game.gameId();
    state["status"] = game.gameStatus();
    state["score"] = game.score();
    GameLayerResult* overlay = game.resultLayer();
    if (!overlay) return;
    const bool card = overlay->resultStatus() == GameLayerResult::kStatusDone;
    state["card"] = card;
    state["playAll"] = overlay->playAllIndex();
    state["chart"] = overlay->chartOutline() != nullptr;
    // The share menu spans the screen; its one item is the button.
    engine::Menu* share = card && overlay->buttonsBuilt() ? overlay->shareMenu() : nullptr;
    if (share && !share->children().empty()) state["share"] = centreOf(share->children().front().get());
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* qvGameState()
{
    static std::string text;
    engine::Director* director = engine::Director::instance();
    const engine::Size window = director->windowSize();
    nlohmann::json state = {
        {"window", {window.width, window.height}}, {"transition", director->inTransition()}, {"screen", "other"}};
    engine::Scene* scene = director->runningScene();
    engine::Node* layer = scene && !scene->children().empty() ? scene->children().front().get() : nullptr;
    if (dynamic_cast<MainMenu*>(layer)) state["screen"] = "menu";
    if (const auto* game = dynamic_cast<MiniGameLayer*>(layer)) describeGame(*game, state);
    text = state.dump();
    return text.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE void qvFetchFromPage(const char* url, int limit, double seconds, int id)
{
    engine::HttpClient* client = engine::HttpClient::instance();
    if (seconds > 0) client->setTotalTimeout(static_cast<float>(seconds));
    client->get(
        url,
        [id](const engine::HttpResponse& response) {
            const nlohmann::json answer = {{"succeeded", response.succeeded},
                                           {"status", response.status},
                                           {"bytes", response.body.size()},
                                           {"body", response.bodyAsString().substr(0, 200)},
                                           {"error", response.error}};
            // A body that is not UTF-8 is shown with stand-ins rather than refused.
            qvFetchAnswered(id, answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
        },
        nullptr, limit > 0 ? static_cast<size_t>(limit) : 0);
}
