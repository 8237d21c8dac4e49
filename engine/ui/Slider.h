// A horizontal slider over a whole-number range: a track picture, the filled part of it up to
// the value (a progress bar cut from its own picture), and a thumb with normal, pressed and
// disabled pictures. A touch on the slider moves the thumb to the finger and follows it; the
// value is the nearest step. Listeners hear a value change (only from touches, not from
// setValue) and the end of a touch.
#pragma once

#include "engine/Sprite.h"
#include "engine/ui/Widget.h"

#include <functional>
#include <string>

namespace engine::ui {

enum class SliderEventType { ValueChanged, TouchEnded };

class Slider : public Widget {
public:
    using EventCallback = std::function<void(Ref* sender, SliderEventType type)>;

    // Picture files through the texture cache; "" for none. Without a track picture the slider
    // has no size until setContentSize.
    static Ptr<Slider> create(const std::string& track, const std::string& progressBar, const std::string& thumbNormal,
                              const std::string& thumbPressed = "", const std::string& thumbDisabled = "");
    bool initWithFiles(const std::string& track, const std::string& progressBar, const std::string& thumbNormal,
                       const std::string& thumbPressed, const std::string& thumbDisabled);

    void setRange(int minValue, int maxValue);
    int getMinValue() const { return mMin; }
    int getMaxValue() const { return mMax; }
    // Clamped to the range; moves the thumb and the filled part, and tells no listener.
    void setValue(int value);
    int getValue() const { return mValue; }
    // Where the value lies in the range, 0..1.
    float getPercent() const;

    void addEventListener(EventCallback callback) { mEventCallback = std::move(callback); }
    void setEnabled(bool enabled) override;
    void setContentSize(const Size& size) override;
    bool hitTest(Vec2 worldPoint) const override;
    // Where the thumb's centre is, in the slider's own space.
    Vec2 getThumbPosition() const;

protected:
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onHighlightChanged() override { layout(); }

private:
    void layout();
    void followFinger(Vec2 worldPoint);
    void emit(SliderEventType type);

    Ptr<Sprite> mTrack;
    Ptr<Sprite> mProgress;
    Ptr<Sprite> mThumbNormal;
    Ptr<Sprite> mThumbPressed;
    Ptr<Sprite> mThumbDisabled;
    EventCallback mEventCallback;
    int mMin = 0;
    int mMax = 100;
    int mValue = 0;
};

} // namespace engine::ui
