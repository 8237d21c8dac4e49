// A horizontal slider over a whole-number range: a track picture, the filled part of it up to
// the value (a progress bar cut from its own picture), and a thumb with normal, pressed and
// disabled pictures. A touch on the slider moves the thumb to the finger and follows it; the
// value is the nearest step. Listeners hear a value change (only from touches, not from
// setValue) and the end of a touch.
#pragma once

#include "engine/Sprite.h"
#include "engine/TouchWidget.h"

#include <functional>
#include <string>

namespace engine {

enum class SliderEvent { ValueChanged, TouchEnded };

class Slider : public TouchWidget {
public:
    using EventCallback = std::function<void(RefCounted* sender, SliderEvent type)>;

    // Picture files through the texture cache; "" for none. Without a track picture the slider
    // has no size until setSize.
    static Ptr<Slider> create(const std::string& track, const std::string& progressBar, const std::string& thumbNormal,
                              const std::string& thumbPressed = "", const std::string& thumbDisabled = "");
    bool initFiles(const std::string& track, const std::string& progressBar, const std::string& thumbNormal,
                   const std::string& thumbPressed, const std::string& thumbDisabled);

    void setRange(int minValue, int maxValue);
    int minValue() const { return mMin; }
    int maxValue() const { return mMax; }
    // Clamped to the range; moves the thumb and the filled part, and tells no listener.
    void setValue(int value);
    int value() const { return mValue; }
    // Where the value lies in the range, 0..1.
    float fraction() const;

    void setChangeCallback(EventCallback callback) { mEventCallback = std::move(callback); }
    void setEnabled(bool enabled) override;
    void setSize(const Size& size) override;
    bool hits(Vec2 worldPoint) const override;
    // Where the thumb's centre is, in the slider's own space.
    Vec2 thumbPosition() const;

protected:
    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;
    void onHeldChanged() override { layout(); }

private:
    void layout();
    void followFinger(Vec2 worldPoint);
    void emit(SliderEvent type);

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

} // namespace engine
