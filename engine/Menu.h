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
    using Callback = std::function<void(RefCounted* sender)>;

    static Ptr<MenuItem> create(Callback callback);
    bool initCallback(Callback callback);

    void setCallback(Callback callback) { mCallback = std::move(callback); }
    virtual void trigger();
    virtual void showPressed() { mSelected = true; }
    virtual void showReleased() { mSelected = false; }
    bool isPressed() const { return mSelected; }
    virtual void setEnabled(bool on) { mEnabled = on; }
    bool isEnabled() const { return mEnabled; }
    // The item's content box in world space contains the point.
    bool contains(Vec2 world) const;

private:
    Callback mCallback;
    bool mSelected = false;
    bool mEnabled = true;
};

// An item drawn by image nodes: one for normal, one while pressed, one when disabled.
class PictureItem : public MenuItem {
public:
    static Ptr<PictureItem> create(Ptr<Node> normal, Ptr<Node> selected, Callback callback);
    static Ptr<PictureItem> create(Ptr<Node> normal, Ptr<Node> selected, Ptr<Node> disabled, Callback callback);
    bool initImages(Ptr<Node> normal, Ptr<Node> selected, Ptr<Node> disabled, Callback callback);

    Node* normalImage() const { return mNormal.get(); }
    Node* pressedImage() const { return mPressedImage.get(); }
    Node* disabledImage() const { return mDisabled.get(); }
    void showPressed() override;
    void showReleased() override;
    void setEnabled(bool on) override;

private:
    void showImage();
    Ptr<Node> mNormal;
    Ptr<Node> mPressedImage;
    Ptr<Node> mDisabled;
};

// An item drawn by a label (or any node); pressed, it grows a little.
class TextItem : public MenuItem {
public:
    static Ptr<TextItem> create(Ptr<Node> label, Callback callback);
    bool initLabel(Ptr<Node> label, Callback callback);
    Node* label() const { return mLabel.get(); }
    void showPressed() override;
    void showReleased() override;

private:
    Ptr<Node> mLabel;
    float mOriginalScale = 1;
};

class Menu : public Node {
public:
    static Ptr<Menu> create();
    static Ptr<Menu> create(std::initializer_list<Ptr<MenuItem>> items);
    static Ptr<Menu> of(const std::vector<Ptr<MenuItem>>& items);
    bool initItems(const std::vector<Ptr<MenuItem>>& items);

    void setEnabled(bool on) { mEnabled = on; }
    bool isEnabled() const { return mEnabled; }

    void onEntered() override;

private:
    MenuItem* itemAt(Vec2 world) const;
    bool touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void touchEnded(Touch* touch);
    void touchCancelled();
    // The menu and every ancestor are visible.
    bool isShownOnScreen() const;

    Ptr<TouchListener> mListener;
    Ptr<MenuItem> mSelectedItem;
    bool mEnabled = true;
};

} // namespace engine
