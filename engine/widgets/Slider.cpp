/*
 * Maps a finger position to a step in a whole-number range and draws that step as a cut progress
 * picture and a thumb. The stored value is the source of truth: fraction() derives the share from
 * it, and layout() places the pictures by that share, not by the finger, so the thumb sits on
 * steps. Code calls setValue() directly and stays silent, while touches come through
 * followFinger(), which adds the event. The end of a touch sends one more event, whether it was
 * released or cancelled.
 */
#include "engine/widgets/Slider.h"

#include <algorithm>
#include <cmath>

namespace engine {

Ptr<Slider> Slider::create(const std::string& track, const std::string& progressBar, const std::string& thumbNormal,
                           const std::string& thumbPressed, const std::string& thumbDisabled)
{
    Ptr<Slider> slider = make<Slider>();
    if (!slider->init() || !slider->initFiles(track, progressBar, thumbNormal, thumbPressed, thumbDisabled))
        return nullptr;
    return slider;
}

bool Slider::initFiles(const std::string& track, const std::string& progressBar, const std::string& thumbNormal,
                       const std::string& thumbPressed, const std::string& thumbDisabled)
{
    setAnchor({0.5f, 0.5f});
    // Null stands for both no picture and a failed load, and either leaves the slider usable
    // without that part.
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
    // With the anchor on the left edge, a wider cut grows to the right only.
    if (mProgress) mProgress->setAnchor({0, 0.5f});
    // Has to follow the loading above, because the override lays out the pictures that exist at
    // that moment.
    setSize(mTrack ? mTrack->drawnSize() : Size());
    return true;
}

void Slider::setSize(const Size& size)
{
    TouchWidget::setSize(size);
    layout();
}

void Slider::setRange(int minValue, int maxValue)
{
    mMin = std::min(minValue, maxValue);
    mMax = std::max(minValue, maxValue);
    // Fits the old value into the new bounds and redraws even if it did not change, since its
    // share of the range may have: 50 is half of 0..100 but a quarter of 0..200.
    setValue(mValue);
}

void Slider::setValue(int value)
{
    mValue = std::clamp(value, mMin, mMax);
    layout();
}

float Slider::fraction() const
{
    return mMax == mMin ? 0.0f : static_cast<float>(mValue - mMin) / static_cast<float>(mMax - mMin);
}

Vec2 Slider::thumbPosition() const
{
    const Size s = size();
    // The centre runs from x = 0 to the full width, so at either end half of the thumb stands out
    // past the track.
    return {s.width * fraction(), s.height / 2};
}

void Slider::setEnabled(bool enabled)
{
    TouchWidget::setEnabled(enabled);
    layout();
}

bool Slider::hits(Vec2 worldPoint) const
{
    if (TouchWidget::hits(worldPoint)) return true;
    // The thumb may stand out of the track (it is usually taller): touching it counts too.
    const Sprite* thumb = mThumbNormal.get();
    if (!thumb) return false;
    const Size t = thumb->drawnSize();
    const Vec2 local = toLocal(worldPoint);
    const Vec2 c = thumbPosition();
    // A thumb 40 by 40 centred at (100, 10) on a track 20 high takes touches from y = -10 to 30.
    return Rect(c.x - t.width / 2, c.y - t.height / 2, t.width, t.height).contains(local);
}

void Slider::layout()
{
    const Size s = size();
    if (mTrack) mTrack->setPosition(s.width / 2, s.height / 2);
    if (mProgress && mProgress->texture()) {
        // The filled part shows the left share of its picture, so it never stretches.
        const Texture* texture = mProgress->texture();
        // Rounded to whole pixels: a picture 300 pixels wide at 0.25 shows 75 of them. A share
        // that rounds to none hides the sprite below.
        const float shown = std::round(texture->pixelWidth() * fraction());
        mProgress->setPictureRect(Rect(0, 0, shown, static_cast<float>(texture->pixelHeight())));
        mProgress->setPosition((s.width - mProgress->texture()->size().width) / 2, s.height / 2);
        mProgress->setVisible(shown > 0);
    }
    Sprite* shownThumb = mThumbNormal.get();
    // The disabled picture is tried first and the pressed one only while enabled, so a slider
    // switched off during a press does not look pressed.
    if (!isEnabled() && mThumbDisabled)
        shownThumb = mThumbDisabled.get();
    else if (isEnabled() && isHeld() && mThumbPressed)
        shownThumb = mThumbPressed.get();
    for (Sprite* thumb : {mThumbNormal.get(), mThumbPressed.get(), mThumbDisabled.get()}) {
        if (!thumb) continue;
        thumb->setPosition(thumbPosition());
        thumb->setVisible(thumb == shownThumb);
    }
}

void Slider::followFinger(Vec2 worldPoint)
{
    const float width = size().width;
    // Without a width there is no scale to read the finger against, and the division below would
    // fail.
    if (width <= 0) return;
    const float x = toLocal(worldPoint).x;
    const float percent = std::clamp(x / width, 0.0f, 1.0f);
    // The share is rounded before the minimum is added: in -5..5 a share of 0.25 gives 2.5, rounds
    // to 3 and ends at -2.
    const int value = mMin + static_cast<int>(std::lround(percent * static_cast<float>(mMax - mMin)));
    // Small moves within one step end here, so listeners hear each new step once.
    if (value == mValue) return;
    setValue(value);
    emit(SliderEvent::ValueChanged);
}

bool Slider::touchBegan(Touch* touch)
{
    if (!TouchWidget::touchBegan(touch)) return false;
    // A touch anywhere on the slider takes effect at once, without waiting for a move.
    followFinger(touch->location());
    return true;
}

void Slider::touchMoved(Touch* touch)
{
    followFinger(touch->location());
    // Still pressed while the finger is away from the track: it is holding the thumb.
    report(TouchPhase::Moved);
}

void Slider::touchEnded(Touch* touch)
{
    // There is no hit test here, so letting go beside the slider still counts as a normal end.
    setHeld(false);
    report(TouchPhase::Ended);
    emit(SliderEvent::TouchEnded);
}

void Slider::touchCancelled(Touch* touch)
{
    TouchWidget::touchCancelled(touch);
    // Listeners that act when the finger lifts hear this after a cancelled touch too; the value
    // stays where the finger left it.
    emit(SliderEvent::TouchEnded);
}

void Slider::emit(SliderEvent type)
{
    if (!mEventCallback) return;
    // Holds the slider until the callback returns, even if the listener drops the last other
    // reference to it.
    Ptr<Slider> keep(this);
    EventCallback callback = mEventCallback;
    callback(this, type);
}

} // namespace engine
