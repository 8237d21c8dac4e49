// The application object: fixes the drawing surface, the frame rate and the design scale, and
// opens the first screen. It holds no game state; the engine calls it as the app starts, goes to
// the background and comes back.
#pragma once

#include "base/Constants.h"

#include "engine/App.h"
#include "engine/Director.h"

#include <functional>

class GameApp : public engine::App {
public:
    // The frame interval: 1/60 s, as the float nearest it.
    static constexpr float kFrameInterval = 0.016666668f;

    // The game draws on 8 bits per colour channel with alpha, a 24-bit depth and an 8-bit stencil.
    std::optional<engine::SurfaceBits> surfaceBits() const override
    {
        return engine::SurfaceBits{.red = 8, .green = 8, .blue = 8, .alpha = 8, .depth = 24, .stencil = 8};
    }

    using SceneFactory = std::function<engine::Ptr<engine::Scene>()>;

    // `view` is used only when the director has no view yet when launching finishes (on the
    // device, and in the desktop driver, the view exists before).
    explicit GameApp(engine::ViewConfig view = {});

    // The scene that launching opens instead of the main menu (tests); an empty factory restores
    // the main menu.
    static void setFirstSceneFactory(SceneFactory factory);

    // Starts decoding every picture and sound effect of the game in the background, as launching
    // does once the first screen's first frame is drawn (the benchmarks call it to set up the
    // same state).
    static void preloadTheGame();
    // Starts decoding the main menu's pictures in the background. The asset search paths and the
    // device language must be set; the view need not exist yet, so a program that calls this
    // before it opens its window has them decoded while the window and the renderer are made,
    // and building the menu then only uploads them. Launching calls it too (a second call adds
    // nothing).
    static void preloadMainMenu();

    // Waits for the results and settings on their way to the disk, and tries again what the disk
    // refused (going to the background, leaving); what it still refuses is told to UnsavedWork.
    static void saveWhatTheDiskRefused();

    bool onLaunched() override;
    void onBackground() override;
    void onForeground() override;

private:
    static void preloadTheGameAfterTheFirstFrame();
    engine::ViewConfig mView;
};
