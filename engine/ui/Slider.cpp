/*
 * Turns touches into a whole-number value and keeps the pictures in step with it. Everything drawn
 * follows from the size, the range, the value, the enabled flag and the highlight, so a change to
 * one of them ends in layout(), which places and shows the pictures afresh. A touch goes through
 * followFinger(), which turns the finger's x into a step, stores it with setValue() and only then
 * tells the listener. Widget decides whether a touch is claimed and sends the general touch
 * reports.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

Ptr<Slider> Slider::create(const std::string& track, const std::string& progressBar, const std::string& thumbNormal,
                           const std::string& thumbPressed, const std::string& thumbDisabled)
{
    Ptr<Slider> slider = make<Slider>();
    if (!slider->init() || !slider->initWithFiles(track, progressBar, thumbNormal, thumbPressed, thumbDisabled))
        return nullptr;
    return slider;
}

bool Slider::initWithFiles(const std::string& track, const std::string& progressBar, const std::string& thumbNormal,
                           const std::string& thumbPressed, const std::string& thumbDisabled)
{
    setAnchorPoint({0.5f, 0.5f});
    // An empty name or a picture that fails to load gives null. The other methods test for null,
    // so a missing picture does not make creation fail.
    auto picture = [this](const std::string& file, int z) -> Ptr<Sprite> {
        if (file.empty()) return nullptr;
        Ptr<Sprite> s = Sprite::create(file);
        if (s) addChild(s, z);
        return s;
    };
    mTrack = picture(track, 0);
    mProgress = picture(progressBar, 1);
    mThumbNormal = picture(thumbNormal, 2);
    mThumbPressed = picture(thumbPressed, 2);
    mThumbDisabled = picture(thumbDisabled, 2);
    if (mProgress) mProgress->setAnchorPoint({0, 0.5f});
    // This calls the override below, which runs layout(), so the pictures have to exist by now.
    setContentSize(mTrack ? mTrack->getDrawnSize() : Size());
    return true;
}

void Slider::setContentSize(const Size& size)
{
    Widget::setContentSize(size);
    layout();
}

void Slider::setRange(int minValue, int maxValue)
{
    // The bounds may come in either order; sorting them also meets std::clamp's rule that low must
    // not exceed high. A value of 80 becomes 50 when the range is set to 0..50.
    mMin = std::min(minValue, maxValue);
    mMax = std::max(minValue, maxValue);
    setValue(mValue);
}

void Slider::setValue(int value)
{
    mValue = std::clamp(value, mMin, mMax);
    layout();
}

float Slider::getPercent() const
{
    // A range of a single value would divide by zero, so it counts as 0. In 10..20 a value of 15
    // gives 5 / 10 = 0.5.
    return mMax == mMin ? 0.0f : static_cast<float>(mValue - mMin) / static_cast<float>(mMax - mMin);
}

Vec2 Slider::getThumbPosition() const
{
    const Size s = getContentSize();
    return {s.width * getPercent(), s.height / 2};
}

void Slider::setEnabled(bool enabled)
{
    Widget::setEnabled(enabled);
    layout();
}

bool Slider::hitTest(Vec2 worldPoint) const
{
    if (Widget::hitTest(worldPoint)) return true;
    // The thumb may stand out of the track (it is usually taller): touching it counts too.
    const Sprite* thumb = mThumbNormal.get();
    if (!thumb) return false;
    // The normal picture's size is used whichever thumb is shown, so the touch area stays the same
    // during a press.
    const Size t = thumb->getDrawnSize();
    const Vec2 local = convertToNodeSpace(worldPoint);
    const Vec2 c = getThumbPosition();
    return Rect(c.x - t.width / 2, c.y - t.height / 2, t.width, t.height).containsPoint(local);
}

void Slider::layout()
{
    const Size s = getContentSize();
    if (mTrack) mTrack->setPosition(s.width / 2, s.height / 2);
    if (mProgress && mProgress->getTexture()) {
        // The filled part shows the left share of its picture, so it never stretches.
        const Texture2D* texture = mProgress->getTexture();
        const float shown = std::round(texture->getPixelsWide() * getPercent());
        mProgress->setTextureRect(Rect(0, 0, shown, static_cast<float>(texture->getPixelsHigh())));
        // The anchor is at the left, so this places the left edge. It uses the full picture's
        // width, not the shown part, and so stays put as the value changes: a picture 180 wide on
        // a slider 200 wide starts at x = 10.
        mProgress->setPosition((s.width - mProgress->getTexture()->getContentSize().width) / 2, s.height / 2);
        mProgress->setVisible(shown > 0);
    }
    Sprite* shownThumb = mThumbNormal.get();
    if (!isEnabled() && mThumbDisabled)
        shownThumb = mThumbDisabled.get();
    else if (isEnabled() && isHighlighted() && mThumbPressed)
        shownThumb = mThumbPressed.get();
    for (Sprite* thumb : {mThumbNormal.get(), mThumbPressed.get(), mThumbDisabled.get()}) {
        if (!thumb) continue;
        thumb->setPosition(getThumbPosition());
        thumb->setVisible(thumb == shownThumb);
    }
}

void Slider::followFinger(Vec2 worldPoint)
{
    const float width = getContentSize().width;
    if (width <= 0) return;
    const float x = convertToNodeSpace(worldPoint).x;
    const float percent = std::clamp(x / width, 0.0f, 1.0f);
    // With a range of 0..10 and a width of 200, x = 47 gives 2.35 and so 2, while x = 50 gives
    // 2.5, which lround takes up to 3.
    const int value = mMin + static_cast<int>(std::lround(percent * static_cast<float>(mMax - mMin)));
    if (value == mValue) return;
    setValue(value);
    emit(SliderEventType::ValueChanged);
}

bool Slider::onTouchBegan(Touch* touch)
{
    if (!Widget::onTouchBegan(touch)) return false;
    followFinger(touch->getLocation());
    return true;
}

void Slider::onTouchMoved(Touch* touch)
{
    // Widget::onTouchMoved is not called, as it would drop the highlight once the finger leaves
    // the slider.
    followFinger(touch->getLocation());
    // Still pressed while the finger is away from the track: it is holding the thumb.
    report(TouchEventType::Moved);
}

void Slider::onTouchEnded(Touch* touch)
{
    // Widget would report a release outside as cancelled; here it is Ended wherever the finger is.
    setHighlighted(false);
    report(TouchEventType::Ended);
    emit(SliderEventType::TouchEnded);
}

void Slider::onTouchCancelled(Touch* touch)
{
    Widget::onTouchCancelled(touch);
    emit(SliderEventType::TouchEnded);
}

void Slider::emit(SliderEventType type)
{
    if (!mEventCallback) return;
    Ptr<Slider> keep(this);
    // Calling a copy keeps the function alive if the listener replaces itself through
    // addEventListener.
    EventCallback callback = mEventCallback;
    callback(this, type);
}

} // namespace engine::ui
