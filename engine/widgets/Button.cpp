/*
 * Keeps up to three pictures as child sprites and shows one of them at a time. The pictures are
 * loaded once in initFiles(); after that showState() picks between them whenever the enabled flag
 * or the held state changes. A blank button goes through the same code with all three pointers
 * null.
 */
#include "engine/widgets/Button.h"

#include "engine/Log.h"

namespace engine {

Ptr<Button> Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled)
{
    Ptr<Button> button = make<Button>();
    if (!button->init() || !button->initFiles(normal, pressed, disabled)) return nullptr;
    return button;
}

Ptr<Button> Button::createBlank(Size size)
{
    Ptr<Button> button = make<Button>();
    if (!button->init()) return nullptr;
    button->setAnchor({0.5f, 0.5f});
    button->setSize(size);
    return button;
}

bool Button::initFiles(const std::string& normal, const std::string& pressed, const std::string& disabled)
{
    setAnchor({0.5f, 0.5f});
    // The box has no size from a picture yet, so the position addPicture() gives this one is put
    // right below, once the size is set. The other two are added after that and land in the centre
    // at once.
    mNormal = addPicture(normal);
    if (!mNormal) {
        log("Button: normal picture %s could not be loaded", normal.c_str());
        return false;
    }
    setSize(mNormal->drawnSize());
    mNormal->setPosition(size().width / 2, size().height / 2);
    // Only the normal picture is required. A pressed or disabled one that fails to load stays
    // null, and showState() passes over it.
    mPressed = pressed.empty() ? nullptr : addPicture(pressed);
    mDisabled = disabled.empty() ? nullptr : addPicture(disabled);
    showState();
    return true;
}

Ptr<Sprite> Button::addPicture(const std::string& file)
{
    Ptr<Sprite> sprite = Sprite::create(file);
    if (!sprite) return nullptr;
    // Every picture sits centred on the box the normal picture sets.
    sprite->setPosition(size().width / 2, size().height / 2);
    // The negative order draws the picture beneath children added at 0 or above, such as a label.
    addChild(sprite, -1);
    return sprite;
}

void Button::setEnabled(bool enabled)
{
    TouchWidget::setEnabled(enabled);
    showState();
}

Sprite* Button::shownSprite() const
{
    for (const Ptr<Sprite>& s : {mNormal, mPressed, mDisabled})
        if (s && s->isVisible()) return s.get();
    return nullptr;
}

void Button::showState()
{
    Sprite* shown = mNormal.get();
    if (!isEnabled() && mDisabled)
        shown = mDisabled.get();
    else if (isEnabled() && isHeld() && mPressed)
        shown = mPressed.get();
    for (const Ptr<Sprite>& s : {mNormal, mPressed, mDisabled})
        if (s) s->setVisible(s.get() == shown);
}

} // namespace engine
