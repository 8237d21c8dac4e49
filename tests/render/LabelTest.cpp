// Labels: their size, wrapping and alignment in a box, colour, font fallback run by run, and
// rasterising only when the text changes.
#include "RenderTestSupport.h"

#include "engine/Label.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <climits>
#include <cmath>

using namespace engine;
using namespace rendertest;

namespace {

int textWidth(const std::string& fontFile, int size, const std::string& text)
{
    if (!TTF_WasInit()) TTF_Init();
    TTF_Font* font = TTF_OpenFont((std::string(QV_ASSET_DIR) + "/" + fontFile).c_str(), size);
    if (font) TTF_SetFontHinting(font, TTF_HINTING_NONE); // as labels open their fonts
    int w = 0, h = 0;
    if (font) TTF_SizeUTF8(font, text.c_str(), &w, &h);
    if (font) TTF_CloseFont(font);
    return w;
}

// The i-th of a row of number labels for the tests of a new scene's preparing: "100", "101", ...,
// seven to a row from (60, 100), each 40 apart.
Ptr<Label> numberLabel(int i)
{
    Ptr<Label> label = Label::create(std::to_string(100 + i), "fonts/ArialRoundedBold.ttf", 30);
    label->setPosition(60 + 40 * (i % 7), 100 + 40 * (i / 7));
    return label;
}

// How many of `labels` have their pictures made.
int picturesReady(const std::vector<Label*>& labels)
{
    return static_cast<int>(std::count_if(labels.begin(), labels.end(), [](Label* l) { return l->isPictureReady(); }));
}

struct Ink {
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN, count = 0;
    float midX() const { return (minX + maxX) / 2.0f; }
    float midY() const { return (minY + maxY) / 2.0f; }
};

} // namespace

class LabelTest : public RenderTest {
protected:
    void TearDown() override
    {
        Label::setFallbackFonts(mDefaultFallbacks);
        RenderTest::TearDown();
    }

    Ink inkIn(int x0, int y0, int x1, int y1) const
    {
        Ink ink;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (pixel(x, y).r < 128) continue;
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxY = std::max(ink.maxY, y);
                ++ink.count;
            }
        }
        return ink;
    }

    std::vector<std::string> mDefaultFallbacks = Label::fallbackFonts();
};

TEST_F(LabelTest, ContentSizeIsTheBoxOrTheText)
{
    const std::string text = "tap the screen to start the game";
    const float oneLine = static_cast<float>(textWidth("fonts/Skia.ttf", 20, text));
    Ptr<Label> free = Label::create(text, "fonts/Skia.ttf", 20);
    EXPECT_EQ(free->size().width, oneLine);
    EXPECT_EQ(free->lineCount(), 1);
    EXPECT_EQ(free->anchor(), Vec2(0.5f, 0.5f));
    const float lineHeight = free->size().height;
    EXPECT_GE(lineHeight, 20);

    Ptr<Label> boxed = Label::create(text, "fonts/Skia.ttf", 20, Size(300, 200));
    EXPECT_EQ(boxed->size(), Size(300, 200));
    // Its lines are laid out when asked for, and again after every change.
    boxed->setBoxWidth(oneLine / 2);
    EXPECT_GE(boxed->lineCount(), 2);
    EXPECT_LE(boxed->textSize().width, oneLine / 2);
    boxed->setText("tap");
    EXPECT_EQ(boxed->lineCount(), 1);
    EXPECT_EQ(boxed->textSize().width, textWidth("fonts/Skia.ttf", 20, "tap"));
    EXPECT_EQ(boxed->size(), Size(oneLine / 2, 200));

    // A box of zero height takes the wrapped text's height.
    Ptr<Label> fitted = Label::create(text, "fonts/Skia.ttf", 20, Size(oneLine / 2, 0));
    EXPECT_EQ(fitted->size().width, oneLine / 2);
    EXPECT_GE(fitted->lineCount(), 2);
    EXPECT_GT(fitted->size().height, 1.8f * lineHeight);

    Ptr<Label> lines = Label::create("one\ntwo\nthree", "fonts/Skia.ttf", 20);
    EXPECT_EQ(lines->lineCount(), 3);

    free->setText("tap");
    EXPECT_EQ(free->size().width, textWidth("fonts/Skia.ttf", 20, "tap"));
    EXPECT_EQ(free->text(), "tap");
}

TEST_F(LabelTest, TextSitsInItsBoxByAlignment)
{
    struct Case {
        HAlign h;
        VAlign v;
        int wantColumn; // thirds of the box, 0 = left
        int wantRow;    // 0 = bottom
    } cases[] = {
        {HAlign::Left, VAlign::Top, 0, 2},
        {HAlign::Center, VAlign::Center, 1, 1},
        {HAlign::Right, VAlign::Bottom, 2, 0},
        {HAlign::Right, VAlign::Top, 2, 2},
    };
    for (const Case& c : cases) {
        Director::instance()->reset();
        Ptr<Scene> scene = runScene({0, 0, 0});
        Ptr<Label> label = Label::create("Hi", "fonts/Skia.ttf", 30, Size(300, 240), c.h, c.v);
        label->setAnchor({0, 0});
        label->setPosition(30, 100); // box: x 30..330, y 100..340
        scene->addChild(label);
        drawFrame();
        const Ink ink = inkIn(0, 0, kWidth, kHeight);
        ASSERT_GT(ink.count, 20);
        EXPECT_GE(ink.minX, 30);
        EXPECT_LE(ink.maxX, 330);
        EXPECT_GE(ink.minY, 100);
        EXPECT_LE(ink.maxY, 340);
        EXPECT_EQ(static_cast<int>((ink.midX() - 30) / 100), c.wantColumn);
        EXPECT_EQ(static_cast<int>((ink.midY() - 100) / 80), c.wantRow);
    }
}

TEST_F(LabelTest, GlyphsTakeTheTextColourTimesTheNodeColour)
{
    Ptr<Scene> scene = runScene({0, 0, 0});
    Ptr<Label> label = Label::create("I", "fonts/ArialRoundedBold.ttf", 120);
    label->setPosition(180, 320);
    label->setTextColor(Rgba(255, 200, 100, 255));
    label->setColor({255, 128, 255});
    scene->addChild(label);
    drawFrame();
    const Ink ink = inkIn(0, 0, kWidth, kHeight);
    ASSERT_GT(ink.count, 100);
    EXPECT_PIXEL(static_cast<int>(ink.midX()), static_cast<int>(ink.midY()), (Pixel{255, 100, 100, 255}));
}

TEST_F(LabelTest, MissingGlyphsComeFromTheFirstFallbackFontThatHasThem)
{
    // The number font has Latin letters only; Japanese comes from the Japanese font, Chinese from the Chinese one.
    Label::setFallbackFonts({"fonts/MTLmr3m.ttf", "fonts/youyuan.ttf"});
    struct Case {
        std::string text;
        int want;
    } cases[] = {
        {"Score あ", textWidth("fonts/ArialRoundedBold.ttf", 24, "Score ") + textWidth("fonts/MTLmr3m.ttf", 24, "あ")},
        {"12你好", textWidth("fonts/ArialRoundedBold.ttf", 24, "12") + textWidth("fonts/youyuan.ttf", 24, "你好")},
        {"あA你", textWidth("fonts/MTLmr3m.ttf", 24, "あ") + textWidth("fonts/ArialRoundedBold.ttf", 24, "A") +
                      textWidth("fonts/youyuan.ttf", 24, "你")},
    };
    for (const Case& c : cases) {
        Ptr<Label> label = Label::create(c.text, "fonts/ArialRoundedBold.ttf", 24);
        EXPECT_EQ(label->size().width, c.want) << c.text;
    }
    // Without fallbacks the missing characters are drawn by the label's own font (as boxes).
    Label::setFallbackFonts({});
    Ptr<Label> boxes = Label::create("Score あ", "fonts/ArialRoundedBold.ttf", 24);
    EXPECT_EQ(boxes->size().width, textWidth("fonts/ArialRoundedBold.ttf", 24, "Score あ"));
}

TEST_F(LabelTest, TextIsRasterisedOnlyWhenItChanges)
{
    Ptr<Scene> scene = runScene();
    Ptr<Label> label = Label::create("17", "fonts/ArialRoundedBold.ttf", 40);
    label->setPosition(100, 100);
    scene->addChild(label);
    drawFrame();
    // Held, so that a new texture cannot be given the old one's address.
    const Ptr<Texture> first(label->texture());
    ASSERT_TRUE(first);
    label->setTextColor(Rgba(255, 0, 0, 255));
    label->setOpacity(100);
    label->setScale(1.5f);
    label->setText("17");
    drawFrame();
    EXPECT_EQ(label->texture(), first.get());
    label->setText("18");
    EXPECT_NE(label->texture(), first.get());
}

TEST_F(LabelTest, AVeryLongTextIsCutAtTheCapOnACharactersEdge)
{
    std::string lines;
    for (int i = 0; i < 50000; ++i)
        lines += "a\n";
    std::string kanji;
    for (int i = 0; i < 5000; ++i)
        kanji += "\xE6\x97\xA5"; // U+65E5, three bytes
    const std::string stray(100000, '\x80');
    const size_t cap = Label::kMaxTextCharacters;
    const struct {
        const char* what;
        std::string text;
        size_t keptBytes;
        int lines;
    } cases[] = {
        // The last newline kept starts one more, empty line.
        {"100 000 one-byte characters, a line each two", lines, cap, static_cast<int>(cap / 2) + 1},
        {"5 000 three-byte characters", kanji, cap * 3, 1},
        {"100 000 stray continuation bytes", stray, cap * 4, 1},
        {"exactly the cap", std::string(cap, 'b'), cap, 1},
    };
    for (const auto& c : cases) {
        mLog.clear();
        Ptr<Label> label = Label::create("", "fonts/ArialRoundedBold.ttf", 20);
        label->setText(c.text);
        EXPECT_EQ(label->text().size(), c.keptBytes) << c.what;
        EXPECT_TRUE(c.text.starts_with(label->text())) << c.what;
        EXPECT_EQ(label->lineCount(), c.lines) << c.what;
        EXPECT_EQ(logMentions("is cut"), c.text.size() > c.keptBytes) << c.what;
        EXPECT_EQ(Label::create(c.text, "fonts/ArialRoundedBold.ttf", 20)->text(), label->text()) << c.what;
    }
}

TEST_F(LabelTest, MissingFontIsLoggedAndDrawsNothing)
{
    Ptr<Scene> scene = runScene();
    Ptr<Label> label = Label::create("hello", "fonts/NoSuchFont.ttf", 30, Size(100, 40));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->size(), Size(100, 40));
    label->setPosition(100, 100);
    scene->addChild(label);
    drawFrame();
    // The box gives the size, so the font is first needed, and found missing, when drawing.
    EXPECT_TRUE(logMentions("fonts/NoSuchFont.ttf"));
    EXPECT_FALSE(label->texture());
    for (int y = 70; y < 130; y += 3)
        for (int x = 40; x < 160; x += 3)
            EXPECT_PIXEL(x, y, kBackground);
}

// While a fade still hides the new scene, its labels' pictures are made a few a frame, so the frame
// that first shows the scene does not make them all; the scene then shows its texts as usual.
TEST_F(LabelTest, ANewScenesTextsArePreparedWhileTheFadeHidesIt)
{
    runScene();
    Ptr<Scene> next = Scene::create();
    next->addChild(ColorLayer::create(Rgba(40, 40, 40, 255)), -1000);
    std::vector<Label*> labels;
    Ptr<Node> panel = Node::create(); // some deeper than others
    next->addChild(panel);
    for (int i = 0; i < 2 * Director::kPreparedPerFrame + 1; ++i) {
        Ptr<Label> label = numberLabel(i);
        labels.push_back(label.get());
        (i % 2 ? panel : Ptr<Node>(next))->addChild(label);
    }
    Director* director = Director::instance();
    director->fadeToScene(next, 1.0f);
    director->advance(1.0f / 60);
    EXPECT_EQ(picturesReady(labels), 0) << "nothing in the fade's first frame, which holds the tap that started it";
    director->advance(1.0f / 60);
    EXPECT_EQ(picturesReady(labels), Director::kPreparedPerFrame) << "a few a frame";
    for (int i = 0; i < 3; ++i)
        director->advance(1.0f / 60);
    EXPECT_EQ(picturesReady(labels), static_cast<int>(labels.size()));

    for (int i = 0; i < 60; ++i)
        director->advance(1.0f / 60);
    ASSERT_FALSE(director->inTransition());
    drawFrame();
    EXPECT_GT(inkIn(40, 70, 340, 200).count, 0) << "the prepared texts are drawn";
}

// A fade that makes its new scene at its midpoint draws the cover alone in that frame, which makes
// some of the label pictures the scene shows (as many as fit in its time); the frame that first
// shows the scene makes the rest as it draws them.
TEST_F(LabelTest, AMadeScenesFirstTextsAreMadeInTheFrameThatMakesItWhichDrawsTheCoverAlone)
{
    runScene();
    std::vector<Label*> labels;
    auto make = [&labels] {
        Ptr<Scene> next = Scene::create();
        next->addChild(ColorLayer::create(Rgba(255, 0, 0, 255)), -1000);
        for (int i = 0; i < 2 * Director::kPreparedPerFrame + 1; ++i) {
            Ptr<Label> label = numberLabel(i);
            labels.push_back(label.get());
            next->addChild(label);
        }
        return next;
    };
    Director* director = Director::instance();
    director->fadeToMadeScene(make, 0.25f);
    for (int i = 0; i < 7; ++i)
        director->advance(1.0f / 60);
    EXPECT_TRUE(labels.empty()) << "not made before the screen is covered";
    drawFrame();
    EXPECT_PRED3(nearWithin, pixel(300, 600), (Pixel{242, 242, 242, 255}), 8) << "the old scene, almost covered";

    director->advance(1.0f / 60);
    ASSERT_FALSE(labels.empty());
    EXPECT_LE(picturesReady(labels), Director::kPreparedAtMidpointAtMost);
    drawFrame();
    for (const auto& [x, y] : {std::pair{10, 10}, {300, 600}, {100, 120}})
        EXPECT_PIXEL(x, y, kWhite);

    director->advance(1.0f / 60);
    drawFrame();
    EXPECT_PRED3(nearWithin, pixel(300, 600), (Pixel{255, 204, 204, 255}), 8) << "the new scene through the cover";
    EXPECT_EQ(picturesReady(labels), static_cast<int>(labels.size())) << "the rest made as they are first drawn";
}

// However long the build takes (a slow device's), the midpoint frame still makes at least a third
// of the texts the scene shows, so the frame that first shows it does not make them all.
TEST_F(LabelTest, ASlowlyMadeScenesMidpointStillMakesHalfItsShownTexts)
{
    runScene();
    std::vector<Label*> labels;
    auto make = [&labels] {
        Ptr<Scene> next = Scene::create();
        for (int i = 0; i < 7; ++i) {
            Ptr<Label> label = numberLabel(i);
            labels.push_back(label.get());
            next->addChild(label);
        }
        Ptr<Label> hidden = numberLabel(8);
        hidden->setVisible(false);
        next->addChild(hidden);
        SDL_Delay(2); // far past the midpoint's time for work
        return next;
    };
    Director* director = Director::instance();
    director->fadeToMadeScene(make, 0.25f);
    for (int i = 0; i < 8 && labels.empty(); ++i)
        director->advance(1.0f / 60);
    ASSERT_EQ(labels.size(), 7u);
    EXPECT_EQ(picturesReady(labels), 3) << "a third of the seven shown, rounded up; the hidden one does not count";
}

// What a scene made at a fade's midpoint does not show yet is prepared one node a frame after the
// midpoint, but not in the fade's last frame, which releases the old scene.
TEST_F(LabelTest, AMadeScenesHiddenTextsArePreparedOneAFrameButNotInTheFadesLastFrame)
{
    runScene();
    std::vector<Label*> labels;
    auto make = [&labels] {
        Ptr<Scene> next = Scene::create();
        Ptr<Node> card = Node::create(); // hidden, as a result card is until the game is over
        card->setVisible(false);
        next->addChild(card);
        for (int i = 0; i < 12; ++i) {
            Ptr<Label> label = numberLabel(i);
            labels.push_back(label.get());
            card->addChild(label);
        }
        return next;
    };
    Director* director = Director::instance();
    director->fadeToMadeScene(make, 0.25f);
    // Frame by frame from the tap: made at the 8th (which prepares only what is shown), shown at
    // the 9th, one a frame from the 10th, none at the 15th (the fade's last).
    const int wanted[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 5};
    for (int frame = 1; frame <= 15; ++frame) {
        director->advance(1.0f / 60);
        if (frame >= 8) {
            ASSERT_EQ(labels.size(), 12u);
            EXPECT_EQ(picturesReady(labels), wanted[frame - 1]) << "frame " << frame;
        }
        EXPECT_EQ(director->inTransition(), frame < 15) << "frame " << frame;
    }
}

// Each case is laid out in a box one character narrower than its text, where a plain break
// would leave the listed character at the start of the last line (or the opening bracket at the
// end of the first); the break moves so that it does not.
TEST_F(LabelTest, LinesNeverStartWithClosingPunctuationNorEndWithAnOpeningBracket)
{
    const struct Case {
        const char* text;
        const char* font;
        const char* unwrappedTail; // what a break just before the last character would leave alone
        const char* opening;       // a character no line may end with, if any
    } cases[] = {
        {"ミニゲームで気分転換しよう！", "fonts/MTLmr3m.ttf", "！", nullptr},
        {"ちょっとひと休み。", "fonts/MTLmr3m.ttf", "。", nullptr},
        {"ベスト更新のチャンス？", "fonts/MTLmr3m.ttf", "？", nullptr},
        {"きみを待ってるよ」", "fonts/MTLmr3m.ttf", "」", nullptr},
        {"ベストはあと少しだっ", "fonts/MTLmr3m.ttf", "っ", nullptr},
        {"Time for a little break —five", "fonts/Skia.ttf", "—five", nullptr},
        {"記録更新に挑戦【ベスト", "fonts/MTLmr3m.ttf", "ベスト", "【"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        const std::string tail = c.unwrappedTail;
        const float narrower = static_cast<float>(textWidth(c.font, 40, text.substr(0, text.size() - tail.size()))) + 1;
        Ptr<Label> label = Label::create(text, c.font, 40, Size(narrower, 0));
        ASSERT_GE(label->lineCount(), 2);
        for (int i = 0; i < label->lineCount(); ++i) {
            const std::string line = label->lineText(i);
            ASSERT_FALSE(line.empty());
            EXPECT_NE(line.rfind(tail, 0), 0u) << "line " << i << " starts with " << tail;
            if (c.opening) {
                const std::string opening = c.opening;
                EXPECT_FALSE(line.size() >= opening.size() &&
                             line.compare(line.size() - opening.size(), opening.size(), opening) == 0)
                    << "line " << i << " ends with " << opening;
            }
        }
        EXPECT_FALSE(label->overflowsBox());
    }
}

// A label that shrinks to fit keeps its size when the text fits, and otherwise steps down until
// the text fits its box on its lines; a text that cannot fit even at the smallest size says so.
TEST_F(LabelTest, AShrinkingLabelStepsItsSizeDownUntilTheTextFitsItsBoxOnItsLines)
{
    const struct Case {
        const char* text;
        const char* font;
        Size box;
        int lines;
        bool shrinks;
        bool fits;
    } cases[] = {
        {"Rankings", "fonts/Skia.ttf", Size(400, 60), 1, false, true},
        {"スティックブリッジ", "fonts/MTLmr3m.ttf", Size(120, 36), 1, true, true},
        {"ジャンプウォール", "fonts/MTLmr3m.ttf", Size(120, 36), 1, true, true},
        {"Sound effects credits", "fonts/Skia.ttf", Size(200, 0), 1, true, true},
        {"Time for a little break\nFive quick games are waiting!", "fonts/Skia.ttf", Size(300, 130), 2, true, true},
        {"a text far too long for so small a box", "fonts/Skia.ttf", Size(30, 20), 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Ptr<Label> label = Label::create(c.text, c.font, 30, c.box, HAlign::Center, VAlign::Center);
        label->setShrinkToFit(c.lines);
        EXPECT_EQ(label->fontSize(), 30);
        EXPECT_EQ(label->drawnFontSize() < 30, c.shrinks);
        EXPECT_EQ(label->overflowsBox(), !c.fits);
        if (c.fits) {
            EXPECT_LE(label->lineCount(), c.lines);
            EXPECT_LE(label->textSize().width, c.box.width);
            if (c.box.height > 0) {
                EXPECT_LE(label->textSize().height, c.box.height);
            }
        } else {
            EXPECT_EQ(label->drawnFontSize(), std::round(30 * Label::kSmallestFitShare));
        }
        // The content size stays the box, and a text that fits again gets its full size back.
        if (c.box.height > 0) {
            EXPECT_EQ(label->size(), c.box);
        }
        if (!c.fits) continue;
        label->setText("ok");
        EXPECT_EQ(label->drawnFontSize(), 30);
        EXPECT_FALSE(label->overflowsBox());
    }
}

// A shrinking label is drawn at the largest of the sizes it steps through (a tenth less each
// time) at which its text fits, however far below the full size that is: each size above the
// chosen one, given to a label as its full size, overflows, and the chosen one fits as it is.
TEST_F(LabelTest, AShrinkingLabelTakesTheLargestStepThatFits)
{
    const struct Case {
        const char* text;
        const char* font;
        Size box;
        int lines;
    } cases[] = {
        {"Sound effects credits", "fonts/Skia.ttf", Size(200, 0), 1},
        {"Time for a little break\nFive quick games are waiting!", "fonts/Skia.ttf", Size(300, 130), 2},
        {"Your heroes miss you: five quick games and a new best score are waiting", "fonts/Skia.ttf", Size(320, 90), 2},
        {"One more run before dinner? The bridge is long today", "fonts/Skia.ttf", Size(260, 0), 3},
        {"スティックブリッジで新記録を出そう！今日も遊んでね", "fonts/MTLmr3m.ttf", Size(240, 80), 2},
        {"a b c d e f g h i j k l m n o p q r s t u v w x y z", "fonts/Skia.ttf", Size(150, 60), 2},
    };
    constexpr int kFull = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Ptr<Label> label = Label::create(c.text, c.font, kFull, c.box, HAlign::Center, VAlign::Center);
        label->setShrinkToFit(c.lines);
        const int chosen = static_cast<int>(label->drawnFontSize());
        ASSERT_LT(chosen, kFull);
        const int smallest = static_cast<int>(std::lround(kFull * Label::kSmallestFitShare));
        int expected = kFull;
        auto fitsAt = [&](int size) {
            Ptr<Label> fixed =
                Label::create(c.text, c.font, static_cast<float>(size), c.box, HAlign::Center, VAlign::Center);
            fixed->setShrinkToFit(c.lines);
            return fixed->drawnFontSize() == static_cast<float>(size) && !fixed->overflowsBox();
        };
        while (expected > smallest && !fitsAt(expected))
            expected = std::max(smallest, std::min(expected - 1, static_cast<int>(expected * 0.9f)));
        EXPECT_EQ(chosen, expected);
        EXPECT_EQ(label->overflowsBox(), !fitsAt(expected));
        if (!label->overflowsBox()) {
            EXPECT_LE(label->lineCount(), c.lines);
        }
    }
}

// A label of one run on one line is uploaded as SDL_ttf renders it; a label of several lines or
// runs is put together in a canvas of its own. Both must draw a line the same: the same glyphs in
// the same place and colour channels, on the same transparent background; and where the next
// line's top rows reach into the line's descenders, neither wipes the other out.
TEST_F(LabelTest, ALineDrawsTheSameAloneAsInACanvasOfSeveralLines)
{
    struct Case {
        std::string line;
        float size;
    } cases[] = {
        {"Score 17", 40},
        {"Wg jq", 57}, // descenders, and a next line whose top reaches into them
        {"0123456789", 31},
    };
    Ptr<Scene> scene = runScene({0, 0, 0});
    for (const Case& c : cases) {
        Ptr<Label> alone = Label::create(c.line, "fonts/ArialRoundedBold.ttf", c.size);
        Ptr<Label> first = Label::create(c.line + "\n" + c.line, "fonts/ArialRoundedBold.ttf", c.size);
        for (Label* label : {alone.get(), first.get()}) {
            label->setAnchor({0, 1}); // by the top left corner
            label->setTextColor(Rgba(255, 160, 40, 255));
            scene->addChild(label);
        }
        alone->setPosition(10, 620);
        first->setPosition(10, 300);
        drawFrame();
        ASSERT_EQ(first->lineCount(), 2) << c.line;
        const int w = static_cast<int>(alone->size().width);
        const int h = static_cast<int>(alone->size().height);
        const int lineSkip = static_cast<int>(first->size().height) - h;
        int inked = 0, differing = 0, lost = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const Pixel a = pixel(10 + x, 620 - 1 - y);
                const Pixel b = pixel(10 + x, 300 - 1 - y);
                if (a.r > 0) ++inked;
                if (y < lineSkip && (a.r != b.r || a.g != b.g || a.b != b.b)) ++differing;
                if (b.r < a.r) ++lost;
            }
        }
        EXPECT_GT(inked, w) << c.line;
        EXPECT_EQ(differing, 0) << c.line;
        EXPECT_EQ(lost, 0) << c.line << ": the next line wiped out part of this one";
        // Orange, not blue: the channels come through in their places (at a pixel of full ink).
        int full = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const Pixel a = pixel(10 + x, 620 - 1 - y);
                if (a.r < 255) continue;
                ++full;
                EXPECT_PRED3(nearWithin, a, (Pixel{255, 160, 40, 255}), 1) << c.line << " at " << x << ", " << y;
            }
        }
        EXPECT_GT(full, 0) << c.line;
        scene->removeChild(alone.get());
        scene->removeChild(first.get());
    }
}
