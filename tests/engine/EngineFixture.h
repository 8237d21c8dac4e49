// A running scene at fixed 1/60 s steps, fresh for every test.
#pragma once

#include "support/Stepping.h"

#include "engine/Director.h"

#include <gtest/gtest.h>

class EngineTest : public ::testing::Test {
protected:
    static constexpr float kStep = 1.0f / 60;

    void SetUp() override
    {
        director()->reset();
        // Fixes the size that design units are scaled to, so tests can state exact positions:
        // design x 640 becomes 360 in this window.
        director()->setWindowSizeForTests({720, 1280});
        scene = engine::Scene::create();
        director()->runFirstScene(scene);
    }
    void TearDown() override
    {
        // Drops the fixture's own reference first, so it does not keep the scene alive through the
        // reset.
        scene = nullptr;
        director()->reset();
    }
    static engine::Director* director() { return engine::Director::instance(); }
    static void step(int frames = 1) { testsupport::step(frames); }
    static void stepSeconds(float seconds) { testsupport::stepSeconds(seconds); }

    engine::Ptr<engine::Scene> scene;
};
