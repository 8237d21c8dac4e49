#include "engine/Menu.h"

#include "engine/Director.h"
#include "engine/ui/Widget.h"

namespace engine {

// --- MenuItem ---

Ptr<MenuItem> MenuItem::create(Callback callback)
{
    Ptr<MenuItem> item = make<MenuItem>();
    if (!item->initWithCallback(std::move(callback))) return nullptr;
    return item;
}

bool MenuItem::initWithCallback(Callback callback)
{
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    mCallback = std::move(callback);
    return true;
}

void MenuItem::activate()
{
    if (!mEnabled || !mCallback) return;
    Ptr<MenuItem> keep(this); // the callback may replace the scene that holds this item
    Callback callback = mCallback;
    callback(this);
}

bool MenuItem::containsWorldPoint(Vec2 world) const
{
    const Vec2 local = convertToNodeSpace(world);
    const Size s = getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(local);
}

// --- MenuItemSprite ---

Ptr<MenuItemSprite> MenuItemSprite::create(Ptr<Node> normal, Ptr<Node> selected, Callback callback)
{
    return create(std::move(normal), std::move(selected), nullptr, std::move(callback));
}

Ptr<MenuItemSprite> MenuItemSprite::create(Ptr<Node> normal, Ptr<Node> selected, Ptr<Node> disabled, Callback callback)
{
    Ptr<MenuItemSprite> item = make<MenuItemSprite>();
    if (!item->initWithImages(std::move(normal), std::move(selected), std::move(disabled), std::move(callback)))
        return nullptr;
    return item;
}

bool MenuItemSprite::initWithImages(Ptr<Node> normal, Ptr<Node> selected, Ptr<Node> disabled, Callback callback)
{
    if (!initWithCallback(std::move(callback)) || !normal) return false;
    mNormal = normal;
    mSelectedImage = selected;
    mDisabled = disabled;
    // The images sit in the item's box: the box is the normal image's drawn size.
    const Rect box = normal->getBoundingBox();
    setContentSize(box.size);
    for (Node* image : {mNormal.get(), mSelectedImage.get(), mDisabled.get()}) {
        if (!image) continue;
        const Rect b = image->getBoundingBox();
        image->setPosition(image->getPosition() - b.origin);
        addChild(Ptr<Node>(image));
    }
    showImage();
    return true;
}

void MenuItemSprite::showImage()
{
    const bool disabled = !isEnabled() && mDisabled;
    const bool pressed = isSelected() && mSelectedImage && !disabled;
    mNormal->setVisible(!disabled && !pressed);
    if (mSelectedImage) mSelectedImage->setVisible(pressed);
    if (mDisabled) mDisabled->setVisible(disabled);
}

void MenuItemSprite::selected()
{
    MenuItem::selected();
    showImage();
}

void MenuItemSprite::unselected()
{
    MenuItem::unselected();
    showImage();
}

void MenuItemSprite::setEnabled(bool on)
{
    MenuItem::setEnabled(on);
    showImage();
}

// --- MenuItemLabel ---

Ptr<MenuItemLabel> MenuItemLabel::create(Ptr<Node> label, Callback callback)
{
    Ptr<MenuItemLabel> item = make<MenuItemLabel>();
    if (!item->initWithLabel(std::move(label), std::move(callback))) return nullptr;
    return item;
}

bool MenuItemLabel::initWithLabel(Ptr<Node> label, Callback callback)
{
    if (!initWithCallback(std::move(callback)) || !label) return false;
    mLabel = label;
    const Rect box = label->getBoundingBox();
    setContentSize(box.size);
    label->setPosition(label->getPosition() - box.origin);
    addChild(label);
    return true;
}

void MenuItemLabel::selected()
{
    if (!isSelected()) mOriginalScale = getScale();
    MenuItem::selected();
    setScale(mOriginalScale * 1.2f);
}

void MenuItemLabel::unselected()
{
    if (isSelected()) setScale(mOriginalScale);
    MenuItem::unselected();
}

// --- Menu ---

Ptr<Menu> Menu::create() { return createWithArray({}); }

Ptr<Menu> Menu::create(std::initializer_list<Ptr<MenuItem>> items) { return createWithArray(items); }

Ptr<Menu> Menu::createWithArray(const std::vector<Ptr<MenuItem>>& items)
{
    Ptr<Menu> menu = make<Menu>();
    if (!menu->initWithArray(items)) return nullptr;
    return menu;
}

bool Menu::initWithArray(const std::vector<Ptr<MenuItem>>& items)
{
    setAnchorPoint({0, 0});
    setContentSize(Director::getInstance()->getVisibleSize());
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    int z = 0;
    for (const Ptr<MenuItem>& item : items)
        if (item) addChild(item, z++);
    return true;
}

void Menu::onEnter()
{
    Node::onEnter();
    if (mListener) return;
    mListener = EventListenerTouchOneByOne::create();
    mListener->setSwallowTouches(true);
    mListener->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    mListener->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    mListener->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
    mListener->onTouchCancelled = [this](Touch*, Event*) { onTouchCancelled(); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(mListener, this);
}

bool Menu::isShownOnScreen() const
{
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

MenuItem* Menu::itemAt(Vec2 world) const
{
    // Top-most item first.
    const std::vector<Node*> children = sortedChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->containsWorldPoint(world)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch)
{
    if (!mEnabled || !isShownOnScreen()) return false;
    MenuItem* item = itemAt(touch->getLocation());
    if (!item || !ui::isShownThroughClipping(this, touch->getLocation())) return false;
    mSelectedItem = item;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch)
{
    MenuItem* item = itemAt(touch->getLocation());
    if (item == mSelectedItem.get()) return;
    if (mSelectedItem) mSelectedItem->unselected();
    mSelectedItem = item;
    if (item) item->selected();
}

void Menu::onTouchEnded(Touch* touch)
{
    Ptr<MenuItem> item = mSelectedItem;
    mSelectedItem = nullptr;
    if (!item) return;
    item->unselected();
    if (item->getParent() == this && item->containsWorldPoint(touch->getLocation())) item->activate();
}

void Menu::onTouchCancelled()
{
    if (mSelectedItem) mSelectedItem->unselected();
    mSelectedItem = nullptr;
}

void Menu::alignItemsVertically(float padding)
{
    float height = -padding;
    for (const Ptr<Node>& c : getChildren()) height += c->getContentSize().height * c->getScaleY() + padding;
    float y = height / 2;
    for (const Ptr<Node>& c : getChildren()) {
        const float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally(float padding)
{
    float width = -padding;
    for (const Ptr<Node>& c : getChildren()) width += c->getContentSize().width * c->getScaleX() + padding;
    float x = -width / 2;
    for (const Ptr<Node>& c : getChildren()) {
        const float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

} // namespace engine
