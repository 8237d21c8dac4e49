// Menus of tappable items. A menu claims a touch that starts on one of its enabled, visible
// items, shows that item pressed while the finger stays on it, and calls the item's callback
// (with the item) when the touch ends on it. Menus and items pass their opacity and colour on to
// their children, so fading a menu fades its pictures.
#pragma once

#include "engine/Events.h"
#include "engine/Node.h"

#include <functional>
#include <initializer_list>

namespace engine {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    static Ptr<MenuItem> create(Callback callback);
    bool initWithCallback(Callback callback);

    void setCallback(Callback callback) { mCallback = std::move(callback); }
    virtual void activate();
    virtual void selected() { mSelected = true; }
    virtual void unselected() { mSelected = false; }
    bool isSelected() const { return mSelected; }
    virtual void setEnabled(bool on) { mEnabled = on; }
    bool isEnabled() const { return mEnabled; }
    // The item's content box in world space contains the point.
    bool containsWorldPoint(Vec2 world) const;

private:
    Callback mCallback;
    bool mSelected = false;
    bool mEnabled = true;
};

// An item drawn by image nodes: one for normal, one while pressed, one when disabled.
class MenuItemSprite : public MenuItem {
public:
    static Ptr<MenuItemSprite> create(Ptr<Node> normal, Ptr<Node> selected, Callback callback);
    static Ptr<MenuItemSprite> create(Ptr<Node> normal, Ptr<Node> selected, Ptr<Node> disabled, Callback callback);
    bool initWithImages(Ptr<Node> normal, Ptr<Node> selected, Ptr<Node> disabled, Callback callback);

    Node* getNormalImage() const { return mNormal.get(); }
    Node* getSelectedImage() const { return mSelectedImage.get(); }
    Node* getDisabledImage() const { return mDisabled.get(); }
    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;

private:
    void showImage();
    Ptr<Node> mNormal;
    Ptr<Node> mSelectedImage;
    Ptr<Node> mDisabled;
};

// An item drawn by a label (or any node); pressed, it grows a little.
class MenuItemLabel : public MenuItem {
public:
    static Ptr<MenuItemLabel> create(Ptr<Node> label, Callback callback);
    bool initWithLabel(Ptr<Node> label, Callback callback);
    Node* getLabel() const { return mLabel.get(); }
    void selected() override;
    void unselected() override;

private:
    Ptr<Node> mLabel;
    float mOriginalScale = 1;
};

class Menu : public Node {
public:
    static Ptr<Menu> create();
    static Ptr<Menu> create(std::initializer_list<Ptr<MenuItem>> items);
    static Ptr<Menu> createWithArray(const std::vector<Ptr<MenuItem>>& items);
    bool initWithArray(const std::vector<Ptr<MenuItem>>& items);

    void setEnabled(bool on) { mEnabled = on; }
    bool isEnabled() const { return mEnabled; }
    // Lays the items out in a column / row centred on the menu's origin.
    void alignItemsVertically(float padding = 5);
    void alignItemsHorizontally(float padding = 5);

    void onEnter() override;

private:
    MenuItem* itemAt(Vec2 world) const;
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled();
    // The menu and every ancestor are visible.
    bool isShownOnScreen() const;

    Ptr<EventListenerTouchOneByOne> mListener;
    Ptr<MenuItem> mSelectedItem;
    bool mEnabled = true;
};

} // namespace engine
