// Touch widgets driven by synthetic touches through the event dispatcher, in a running scene:
// button phases and swallowing, scroll view dragging, bounce, taps that reach buttons inside,
// clipping of drawing and of touches, and the slider's value and events.
#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Menu.h"
#include "engine/TextureCache.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Slider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using namespace engine;

namespace {

// Sixty steps of this length make one second of scene time, which is what frames(60) runs.
constexpr float kFrame = 1.0f / 60;

// The view is shared by a whole suite, while the director's state and the scene are rebuilt for
// each test. The derived fixtures inherit SetUpTestSuite, and GoogleTest runs it once per suite,
// so createView is called again for each of them.
class WidgetsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The software renderer: pictures load, frames can be read back, no graphics driver needed.
        ASSERT_TRUE(director()->createView(
            {.title = "widgets", .width = 720, .height = 1280, .headless = true, .forceSoftware = true}));
    }
    void SetUp() override
    {
        director()->reset();
        Files::instance()->setSearchDirs({std::string(QV_ASSET_DIR) + "/images"});
        scene = Scene::create();
        director()->runFirstScene(scene);
    }
    void TearDown() override
    {
        // The fixture lets go of its scene before the director is reset and the textures are
        // dropped. Members of derived fixtures, such as view and slider, are released later, when
        // the fixture object itself is destroyed.
        scene = nullptr;
        director()->reset();
        TextureCache::instance()->clear();
    }
    static Director* director() { return Director::instance(); }
    static InputDispatcher* touches() { return director()->events(); }
    static void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            director()->advance(kFrame);
    }
    // A touch along a path of points: down at the first, a move to each later one, up at the last.
    static void drag(const std::vector<Vec2>& path)
    {
        // The path must hold at least one point. A single point gives a tap with no move; with
        // more, the last point gets both a move and the release.
        touches()->sendTouchBegan(path.front());
        for (size_t i = 1; i < path.size(); ++i)
            touches()->sendTouchMoved(path[i]);
        touches()->sendTouchEnded(path.back());
    }
    static std::string name(TouchPhase t)
    {
        switch (t) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Cancelled:
            return "cancelled";
        }
        return "?";
    }
    // A button whose phases are written into `events`.
    static Ptr<Button> recordingButton(std::vector<std::string>& events, RefCounted** sender = nullptr)
    {
        Ptr<Button> button = Button::create("game_button_home.png", "game_button_play.png", "game_button_rank.png");
        EXPECT_TRUE(button);
        // The callback keeps a reference to events and a copy of the sender pointer, so both
        // targets must outlive any touch the button can still receive.
        button->setTouchCallback([&events, sender](RefCounted* s, TouchPhase t) {
            events.push_back(name(t));
            if (sender) *sender = s;
        });
        return button;
    }

    Ptr<Scene> scene;
};

TEST_F(WidgetsTest, ButtonReportsThePhasesOfTouchesItClaims)
{
    struct Case {
        const char* name;
        std::vector<Vec2> path;
        bool enabled;
        std::vector<std::string> expected;
    };
    // The button is centred at (360, 640); its picture is smaller than 100 units either way.
    const Vec2 c(360, 640), away(360, 1000);
    // The release repeats the last point, so {c, away} ends off the button and reports a cancel,
    // while {c, away, c} ends on it and counts as a tap. In "touch elsewhere" the finger slides
    // onto the button, but a touch that did not begin there is never claimed.
    const std::vector<Case> cases = {
        {"tap", {c}, true, {"began", "ended"}},
        {"slide within", {c, c + Vec2(5, 5), c}, true, {"began", "moved", "moved", "ended"}},
        {"slide off and let go", {c, away}, true, {"began", "moved", "cancelled"}},
        {"slide off and back", {c, away, c}, true, {"began", "moved", "moved", "ended"}},
        {"touch elsewhere", {away, c}, true, {}},
        {"disabled", {c}, false, {}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Declared before the button, so it is destroyed after it and the callback's reference
        // holds for the whole case.
        std::vector<std::string> events;
        RefCounted* sender = nullptr;
        Ptr<Button> button = recordingButton(events, &sender);
        button->setPosition(c);
        button->setEnabled(tc.enabled);
        scene->addChild(button);
        drag(tc.path);
        EXPECT_EQ(events, tc.expected);
        // The callback is what fills sender, so it stays null in the cases that expect no phases.
        if (!events.empty()) {
            EXPECT_EQ(sender, button.get());
        }
        // Without this the button would stay in the scene at the same spot for the next case, with
        // a callback pointing at this case's dead vector.
        button->detach();
    }
}

TEST_F(WidgetsTest, ButtonShowsItsPressedAndDisabledPicturesAndSwallowsItsTouches)
{
    std::vector<std::string> events;
    Ptr<Button> button = recordingButton(events);
    button->setPosition(360, 640);
    // The button is added first but has the higher order, so being on top comes from the order and
    // not from the sequence of adding.
    scene->addChild(button, 1);
    int heardBelow = 0;
    Ptr<Node> below = Node::create();
    scene->addChild(below, 0);
    auto listener = TouchListener::create();
    // Claims every touch it is offered, wherever it lands, so the count shows exactly which
    // touches got past the button.
    listener->onBegan = [&heardBelow](Touch*, Event*) {
        ++heardBelow;
        return true;
    };
    touches()->addListener(listener, below);

    // Kept as a plain pointer for identity checks: the button must return to this same sprite
    // object after showing another.
    Sprite* normal = button->shownSprite();
    ASSERT_TRUE(normal);
    EXPECT_EQ(button->size(), normal->drawnSize()) << "the hit box is the normal picture";
    touches()->sendTouchBegan({360, 640});
    EXPECT_NE(button->shownSprite(), normal) << "pressed picture while held";
    touches()->sendTouchMoved({360, 1100});
    EXPECT_EQ(button->shownSprite(), normal) << "finger off the button: normal again";
    touches()->sendTouchEnded({360, 1100});
    EXPECT_EQ(heardBelow, 0) << "claimed touches do not reach what lies below";

    button->setEnabled(false);
    Sprite* disabled = button->shownSprite();
    EXPECT_NE(disabled, normal);
    drag({{360, 640}});
    EXPECT_EQ(heardBelow, 1) << "a disabled button leaves the touch to others";
}

// A view of 720 x 400 at (0, 200) over a container 720 x 1200, like the hero grid.
class ScrollViewTest : public WidgetsTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it creates the scene that the view is added to.
        WidgetsTest::SetUp();
        view = ScrollView::create();
        view->setViewSize({720, 400});
        // Content of 1200 in a view of 400 leaves 800 units to scroll, the upper limit the tests
        // below rely on.
        view->setInnerSize({720, 1200});
        view->setPosition(0, 200);
        scene->addChild(view, 10);
    }
    // A point of the view, in scene space, from a point of the view's own box.
    static Vec2 at(float x, float y) { return {x, 200 + y}; }

    Ptr<ScrollView> view;
};

TEST_F(ScrollViewTest, OpensAtTheTopAndDragsWithinItsEndsWhenBounceIsOff)
{
    view->setBounce(false);
    EXPECT_EQ(view->scrolledDistance(), 0) << "opens scrolled to the top";
    // At -800 the container's top edge meets the view's top edge; scrolling down raises the
    // container towards 0.
    EXPECT_EQ(view->inner()->y(), 400 - 1200);

    struct Step {
        float fingerTravel; // upwards: shows content further down
        float scrolledAfter;
    };
    // The steps build on each other: 0 + 300 = 300, 300 - 100 = 200, 200 + 1000 stops at 800, and
    // 800 - 2000 stops at 0.
    const Step steps[] = {{300, 300}, {-100, 200}, {1000, 800}, {-2000, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.fingerTravel);
        // Only the start has to lie in the view. The longer drags leave it, and the view must go
        // on following the finger.
        drag({at(360, 200), at(360, 200 + s.fingerTravel / 2), at(360, 200 + s.fingerTravel)});
        EXPECT_FLOAT_EQ(view->scrolledDistance(), s.scrolledAfter);
        // A second of frames would expose any movement left over after the release.
        frames(60);
        EXPECT_FLOAT_EQ(view->scrolledDistance(), s.scrolledAfter) << "and stays there";
    }
}

TEST_F(ScrollViewTest, WithBounceItCanBePulledPastAnEndAndSpringsBack)
{
    view->setBounce(true);
    touches()->sendTouchBegan(at(360, 300));
    touches()->sendTouchMoved(at(360, 100)); // pulls the top of the content down
    // The finger travels 200 down, so content that followed it one to one would stand at -200.
    EXPECT_LT(view->scrolledDistance(), 0);
    EXPECT_GT(view->scrolledDistance(), -200) << "past the end the content lags behind the finger";
    touches()->sendTouchEnded(at(360, 100));
    frames(60);
    EXPECT_FLOAT_EQ(view->scrolledDistance(), 0);
}

TEST_F(ScrollViewTest, TapsReachButtonsInsideAndDragsTakeTheTouchFromThem)
{
    std::vector<std::string> events;
    Ptr<Button> button = recordingButton(events);
    // Near the top of the container, so shown at the top of the view: view y 300.
    button->setPosition(360, 1200 - 100);
    view->addChild(button);
    ASSERT_EQ(button->parent(), view->inner());
    const Vec2 onButton = at(360, 300);

    struct Case {
        const char* name;
        float travel;
        std::vector<std::string> expected;
        float scrolled;
    };
    // A drag replaces the button's move with a cancel, and the full 60 units are scrolled: the
    // distance used up in reaching the threshold is not lost.
    const Case cases[] = {
        {"tap", 0, {"began", "ended"}, 0},
        {"wobble below the threshold", ScrollView::kDragThreshold - 4, {"began", "moved", "ended"}, 0},
        {"drag", 60, {"began", "cancelled"}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // A scroll left by an earlier case would shift the button away from onButton.
        view->scrollToTop();
        drag(c.travel == 0 ? std::vector<Vec2>{onButton} : std::vector<Vec2>{onButton, onButton + Vec2(0, c.travel)});
        EXPECT_EQ(events, c.expected);
        EXPECT_FLOAT_EQ(view->scrolledDistance(), c.scrolled);
    }
}

TEST_F(ScrollViewTest, ContentOutsideTheViewIsClippedAndTakesNoTouches)
{
    // A button at the bottom of the container lies below the view while it shows the top.
    std::vector<std::string> events;
    Ptr<Button> button = recordingButton(events);
    button->setPosition(360, 100);
    view->addChild(button);
    // The view's 200, the container's -800 and the button's 100 add up to a scene y of -500.
    const Vec2 where = view->inner()->toWorld(button->position());
    ASSERT_LT(where.y, 200) << "below the view";
    drag({where});
    EXPECT_TRUE(events.empty());

    // Drawing: a red container shows only inside the view.
    Ptr<ColorLayer> red = ColorLayer::create(Rgba(255, 0, 0, 255), 720, 1200);
    // The layer fills the container, which spans scene y -600 to 600, so at y 190 only clipping
    // keeps red out. Order -1 puts it behind the button.
    view->addChild(red, -1);
    director()->drawFrame();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(director()->readFrame(rgba, w, h));
    auto redAt = [&](int x, int yUp) {
        // Rows are stored from the top with four bytes per pixel, while yUp counts from the
        // bottom. In a frame 1280 high, yUp 210 is row 1069.
        const size_t i = (static_cast<size_t>(h - 1 - yUp) * w + x) * 4;
        return rgba[i] > 200 && rgba[i + 1] < 50;
    };
    EXPECT_TRUE(redAt(10, 210));
    EXPECT_TRUE(redAt(700, 590));
    EXPECT_FALSE(redAt(10, 190)) << "below the view";
    EXPECT_FALSE(redAt(10, 610)) << "above the view";
}

TEST_F(ScrollViewTest, MenuItemsInsideAreTappedOnlyWhereTheViewShowsThem)
{
    // Two items: one at the top of the container (shown), one at its bottom (scrolled out of view).
    std::vector<int> activated;
    Ptr<Menu> menu = Menu::create();
    // With the menu at the origin, item positions are container positions, the same ones passed to
    // toWorld below.
    menu->setPosition(0, 0);
    for (const int tag : {0, 1}) {
        Ptr<MenuItem> item = MenuItem::create([&activated, tag](RefCounted*) { activated.push_back(tag); });
        item->setAnchor({0.5f, 0.5f});
        item->setSize({128, 128});
        item->setPosition(360, tag == 0 ? 1100 : 100);
        menu->addChild(item, 0, tag);
    }
    view->addChild(menu);
    const Node* container = view->inner();
    const Vec2 shown = container->toWorld({360, 1100});
    const Vec2 hidden = container->toWorld({360, 100});
    drag({shown});
    drag({hidden});
    EXPECT_EQ(activated, std::vector<int>{0});

    // A drag that starts on an item scrolls and does not trigger it.
    drag({shown, shown + Vec2(0, 40)});
    EXPECT_EQ(activated, std::vector<int>{0});
    EXPECT_FLOAT_EQ(view->scrolledDistance(), 40);
}

class SliderTest : public WidgetsTest {
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        slider = Slider::create("slider_back.png", "slider_pressbar.png", "slidernode_normal.png",
                                "slidernode_press.png", "slidernode_disable.png");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // null slider.
        ASSERT_TRUE(slider);
        slider->setRange(0, 287);
        slider->setPosition(360, 640);
        scene->addChild(slider);
        // Installed after setRange, so only what the tests do themselves is recorded.
        slider->setChangeCallback([this](RefCounted* sender, SliderEvent type) {
            EXPECT_EQ(sender, slider.get());
            if (type == SliderEvent::ValueChanged)
                values.push_back(slider->value());
            else
                ++touchEnds;
        });
        width = slider->size().width;
        // The slider is centred on x 360, so its track starts half a width to the left.
        left = 360 - width / 2;
    }
    // The scene point at a fraction of the track.
    Vec2 along(float fraction) const { return {left + width * fraction, 640}; }

    Ptr<Slider> slider;
    std::vector<int> values;
    int touchEnds = 0;
    float width = 0;
    float left = 0;
};

TEST_F(SliderTest, TouchesSetTheNearestStepAndReportChangesAndTheEnd)
{
    ASSERT_GT(width, 0) << "sized by its track picture";
    drag({along(0.5f), along(0.0f), along(1.5f), along(0.9f)});
    // With 287 steps, 0.5 gives 143.5, rounded to 144; 1.5 is held at 287; 0.9 gives 258.3,
    // rounded to 258. The release at the last point adds no further value.
    const std::vector<int> expected{144, 0, 287, 258};
    EXPECT_EQ(values, expected);
    EXPECT_EQ(touchEnds, 1);
    EXPECT_EQ(slider->value(), 258);
    // The thumb sits at the rounded step, not under the finger at 0.9 of the width.
    EXPECT_FLOAT_EQ(slider->thumbPosition().x, width * 258 / 287);
}

TEST_F(SliderTest, SetValueClampsAndTellsNobody)
{
    struct Case {
        int set, expected;
    };
    for (const Case c : {Case{258, 258}, Case{-5, 0}, Case{999, 287}}) {
        slider->setValue(c.set);
        EXPECT_EQ(slider->value(), c.expected);
    }
    // The value did change in these calls, so the silence shows that the callback is kept for
    // touches.
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(touchEnds, 0);
}

TEST_F(SliderTest, DisabledSliderIgnoresTouches)
{
    // Neither touch below could produce 10: they would give 144 and 201.
    slider->setValue(10);
    slider->setEnabled(false);
    drag({along(0.5f), along(0.7f)});
    EXPECT_EQ(slider->value(), 10);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(touchEnds, 0);
}

} // namespace
