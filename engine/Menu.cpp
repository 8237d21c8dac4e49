/*
 * Turns touches into item callbacks. A menu registers one touch listener when it first enters a
 * scene; the start of a touch picks an item, moves hand the pressed look from item to item, and
 * the end releases the item and may trigger it. The held selection is the state these steps share,
 * and it is empty between touches. Items measure their pictures or label once, at creation, and
 * that box is what later touches are tested against.
 */
#include "engine/Menu.h"

#include "engine/Director.h"
#include "engine/TouchWidget.h"

namespace engine {

// --- MenuItem ---

Ptr<MenuItem> MenuItem::create(Callback callback)
{
    Ptr<MenuItem> item = make<MenuItem>();
    if (!item->initCallback(std::move(callback))) return nullptr;
    return item;
}

bool MenuItem::initCallback(Callback callback)
{
    // With the anchor in the middle, a TextItem that scales up when pressed grows evenly on all
    // sides instead of away from a corner.
    setAnchor({0.5f, 0.5f});
    setOpacityCascades(true);
    setColorCascades(true);
    mCallback = std::move(callback);
    return true;
}

void MenuItem::trigger()
{
    if (!mEnabled || !mCallback) return;
    Ptr<MenuItem> keep(this); // the callback may replace the scene that holds this item
    // Calling a copy lets the callback replace this item's callback without destroying the
    // function that is still running.
    Callback callback = mCallback;
    callback(this);
}

bool MenuItem::contains(Vec2 world) const
{
    // The point is brought into the item's own space, so the test also fits a rotated or scaled
    // item.
    const Vec2 local = toLocal(world);
    const Size s = size();
    return Rect(0, 0, s.width, s.height).contains(local);
}

// --- PictureItem ---

Ptr<PictureItem> PictureItem::create(Ptr<Node> normal, Ptr<Node> selected, Callback callback)
{
    return create(std::move(normal), std::move(selected), nullptr, std::move(callback));
}

Ptr<PictureItem> PictureItem::create(Ptr<Node> normal, Ptr<Node> selected, Ptr<Node> disabled, Callback callback)
{
    Ptr<PictureItem> item = make<PictureItem>();
    if (!item->initImages(std::move(normal), std::move(selected), std::move(disabled), std::move(callback)))
        return nullptr;
    return item;
}

bool PictureItem::initImages(Ptr<Node> normal, Ptr<Node> selected, Ptr<Node> disabled, Callback callback)
{
    // Only the normal image is required; without it create() returns null. The other two may be
    // null, and showImage() then falls back.
    if (!initCallback(std::move(callback)) || !normal) return false;
    mNormal = normal;
    mPressedImage = selected;
    mDisabled = disabled;
    // The images sit in the item's box: the box is the normal image's drawn size.
    const Rect box = normal->bounds();
    setSize(box.size);
    for (Node* image : {mNormal.get(), mPressedImage.get(), mDisabled.get()}) {
        if (!image) continue;
        // Each image is shifted so that its drawn lower left corner lies at (0, 0), whatever its
        // anchor. A 40 by 20 image centred on (0, 0) has bounds starting at (-20, -10) and moves
        // to (20, 10). Images of different sizes therefore line up at that corner, not at their
        // centres.
        const Rect b = image->bounds();
        image->setPosition(image->position() - b.origin);
        addChild(Ptr<Node>(image));
    }
    // Needed before the first draw, or all the images would show at once.
    showImage();
    return true;
}

void PictureItem::showImage()
{
    // Disabled wins over pressed, but only if there is a disabled image; without one, a disabled
    // item goes on showing its normal or pressed image.
    const bool disabled = !isEnabled() && mDisabled;
    const bool pressed = isPressed() && mPressedImage && !disabled;
    mNormal->setVisible(!disabled && !pressed);
    if (mPressedImage) mPressedImage->setVisible(pressed);
    if (mDisabled) mDisabled->setVisible(disabled);
}

void PictureItem::showPressed()
{
    // The base call comes first because showImage() reads the flag it sets.
    MenuItem::showPressed();
    showImage();
}

void PictureItem::showReleased()
{
    MenuItem::showReleased();
    showImage();
}

void PictureItem::setEnabled(bool on)
{
    MenuItem::setEnabled(on);
    showImage();
}

// --- TextItem ---

Ptr<TextItem> TextItem::create(Ptr<Node> label, Callback callback)
{
    Ptr<TextItem> item = make<TextItem>();
    if (!item->initLabel(std::move(label), std::move(callback))) return nullptr;
    return item;
}

bool TextItem::initLabel(Ptr<Node> label, Callback callback)
{
    if (!initCallback(std::move(callback)) || !label) return false;
    mLabel = label;
    const Rect box = label->bounds();
    setSize(box.size);
    label->setPosition(label->position() - box.origin);
    addChild(label);
    return true;
}

void TextItem::showPressed()
{
    // The scale is saved only on the first press. Saving it again while pressed would store the
    // enlarged value, and the item would go from 1.2 to 1.44 times its size.
    if (!isPressed()) mOriginalScale = scale();
    MenuItem::showPressed();
    setScale(mOriginalScale * 1.2f);
}

void TextItem::showReleased()
{
    // Tested before the base call clears the flag; a release without a press must not overwrite
    // the scale with a stale saved one.
    if (isPressed()) setScale(mOriginalScale);
    MenuItem::showReleased();
}

// --- Menu ---

Ptr<Menu> Menu::create()
{
    return of({});
}

Ptr<Menu> Menu::create(std::initializer_list<Ptr<MenuItem>> items)
{
    return of(items);
}

Ptr<Menu> Menu::of(const std::vector<Ptr<MenuItem>>& items)
{
    Ptr<Menu> menu = make<Menu>();
    if (!menu->initItems(items)) return nullptr;
    return menu;
}

bool Menu::initItems(const std::vector<Ptr<MenuItem>>& items)
{
    setAnchor({0, 0});
    setSize(Director::instance()->visibleSize());
    setOpacityCascades(true);
    setColorCascades(true);
    // Later items get a higher z, so they are drawn over earlier ones and are hit first. Null
    // entries are skipped and use up no z.
    int z = 0;
    for (const Ptr<MenuItem>& item : items)
        if (item) addChild(item, z++);
    return true;
}

void Menu::onEntered()
{
    Node::onEntered();
    // A menu that leaves and enters again keeps its first listener; without this test each entry
    // would add another.
    if (mListener) return;
    mListener = TouchListener::create();
    mListener->setSwallowing(true);
    // The lambdas hold a plain pointer to the menu, which ~Node accounts for by removing the
    // listeners registered for it.
    mListener->onBegan = [this](Touch* t, Event*) { return touchBegan(t); };
    mListener->onMoved = [this](Touch* t, Event*) { touchMoved(t); };
    mListener->onEnded = [this](Touch* t, Event*) { touchEnded(t); };
    mListener->onCancelled = [this](Touch*, Event*) { touchCancelled(); };
    Director::instance()->events()->addListener(mListener, this);
}

bool Menu::isShownOnScreen() const
{
    for (const Node* n = this; n; n = n->parent())
        if (!n->isVisible()) return false;
    return true;
}

MenuItem* Menu::itemAt(Vec2 world) const
{
    // Top-most item first.
    const std::vector<Node*> children = sortedChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // Children of other types are passed over, as are hidden and disabled items, so none of
        // them blocks an item underneath.
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->contains(world)) return item;
    }
    return nullptr;
}

bool Menu::touchBegan(Touch* touch)
{
    if (!mEnabled || !isShownOnScreen()) return false;
    MenuItem* item = itemAt(touch->location());
    if (!item || !isShownThroughClipping(this, touch->location())) return false;
    mSelectedItem = item;
    item->showPressed();
    return true;
}

void Menu::touchMoved(Touch* touch)
{
    MenuItem* item = itemAt(touch->location());
    // Moves within the same item, or outside them all, change nothing.
    if (item == mSelectedItem.get()) return;
    if (mSelectedItem) mSelectedItem->showReleased();
    mSelectedItem = item;
    if (item) item->showPressed();
}

void Menu::touchEnded(Touch* touch)
{
    Ptr<MenuItem> item = mSelectedItem;
    // The selection is cleared before the callback runs, so code called from there finds no touch
    // in progress; the local Ptr keeps the item alive.
    mSelectedItem = nullptr;
    if (!item) return;
    item->showReleased();
    // The item may have left this menu during the touch, and the finger may have lifted outside
    // it; in both cases nothing is triggered.
    if (item->parent() == this && item->contains(touch->location())) item->trigger();
}

void Menu::touchCancelled()
{
    if (mSelectedItem) mSelectedItem->showReleased();
    mSelectedItem = nullptr;
}

} // namespace engine
