// Every text a screen shows in a box fits that box, in every language: each screen is built and
// played to where its texts are set (every ranking tab with rows in it, every reminder preview,
// every game's result card and the Play-All chart), and every visible label with a box is laid out
// and checked against it.
#include "support/ResultTestSupport.h"

#include "base/Games.h"
#include "base/LocalizedString.h"
#include "base/Navigation.h"
#include "base/SaveData.h"
#include "base/StoredKeys.h"
#include "options/OptionNotification.h"
#include "options/ReminderSchedule.h"
#include "ranking/ScoreRank.h"
#include "results/PlayAllRun.h"

#include "engine/Label.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A label the player sees: it and every node above it visible.
bool isShown(const engine::Node* node)
{
    for (; node; node = node->parent())
        if (!node->isVisible()) return false;
    return true;
}

void collectBoxedLabels(engine::Node* node, std::vector<engine::Label*>& out)
{
    if (auto* label = dynamic_cast<engine::Label*>(node))
        if ((label->box().width > 0 || label->box().height > 0) && !label->text().empty() && isShown(label))
            out.push_back(label);
    for (const engine::Ptr<engine::Node>& child : node->children())
        collectBoxedLabels(child.get(), out);
}

class TextsFitTest : public gametest::ResultTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        ResultTest::SetUp();
        engine::Device::setLanguageOverride(GetParam());
        LocalizedText::resetForTesting();
        // Counts and scores as long as a player gets them: a three-digit wallet, seven-digit scores.
        SaveData::saveInt(UDKEY_GAME_STARS, 100);
        for (const GameInfo& game : kGames) {
            SaveData::saveInt(game.bestKey, 1234567);
            storeHistoryRows(game.id, {1234567, 765432, 99999, 1000, 7});
        }
        SaveData::saveInt(UDKEY_BEST_PLAYALL, 1234567);
        storeHistoryRows(kGamePlayAll, {1234567, 3});
    }

    // Checks every shown label with a box in the running scene.
    void expectEveryTextFits(const std::string& where)
    {
        std::vector<engine::Label*> labels;
        collectBoxedLabels(director()->runningScene(), labels);
        ++mChecks;
        for (engine::Label* label : labels) {
            mLabelsChecked++;
            if (!label->overflowsBox()) continue;
            const engine::Size& box = label->box();
            const engine::Size& text = label->textSize();
            ADD_FAILURE() << GetParam() << ", " << where << ": \"" << label->text() << "\" needs " << text.width
                          << " x " << text.height << " on " << label->lineCount() << " lines, its box is " << box.width
                          << " x " << box.height;
        }
    }

    void openScreen(engine::Ptr<engine::Scene> scene)
    {
        runScene(std::move(scene));
        finishTransition();
        stepSeconds(2);
    }

    int mChecks = 0;
    int mLabelsChecked = 0;
};

TEST_P(TextsFitTest, EveryScreensTextsFitTheirBoxes)
{
    openScreen(makeMainMenuScene());
    expectEveryTextFits("main menu");

    openScreen(makeScoreRankScene());
    ScoreRank* ranking = runningLayer<ScoreRank>();
    ASSERT_NE(ranking, nullptr);
    for (int k = 0; k < ScoreRank::kButtonCount; ++k) {
        const int game = k == kGameCount ? kGamePlayAll : kGames[static_cast<size_t>(k)].id;
        ranking->setRankScore(game, ranking->rankGame(), 0);
        stepSeconds(1);
        expectEveryTextFits("ranking of game " + std::to_string(game));
    }

    openScreen(makeOptionCharacterScene());
    expectEveryTextFits("characters");
    openScreen(makeNewCharacterScene());
    expectEveryTextFits("new hero");
    openScreen(makeOptionSettingScene());
    expectEveryTextFits("settings");

    openScreen(makeOptionNotificationScene());
    OptionNotification* reminders = runningLayer<OptionNotification>();
    ASSERT_NE(reminders, nullptr);
    for (int kind = 0; kind < ReminderSchedule::kMessageKinds; ++kind) {
        if (kind > 0) {
            tapNode(reminders->heroButton());
            stepSeconds(1);
        }
        expectEveryTextFits("reminder preview " + std::to_string(kind));
    }

    for (const GameInfo& game : kGames) {
        SaveData::saveInt(UDKEY_PLAYALL_INDEX, 0);
        playToResult(7654321, game.id);
        stepSeconds(3);
        expectEveryTextFits(std::string("result card of ") + game.titleKey);
    }

    // The fifth game of a Play-All run: its chart, the rating and the total.
    const std::string order = "12345";
    SaveData::saveString(UDKEY_PLAYALL_ORDER, order);
    SaveData::saveInt(UDKEY_PLAYALL_INDEX, PlayAllRun::kLastPosition);
    for (const GameInfo& game : kGames)
        SaveData::saveInt(game.lastKey, 123456);
    playToResult(123456, gameIdFromDigit(order.back()));
    stepSeconds(5);
    expectEveryTextFits("Play-All chart");

    EXPECT_GT(mLabelsChecked, 4 * mChecks) << "the screens' labels were found";
}

INSTANTIATE_TEST_SUITE_P(Languages, TextsFitTest, ::testing::Values("en", "ja", "zh-Hans", "zh-Hant"));

} // namespace
