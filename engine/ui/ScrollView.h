// A vertical scroll view: a view of a fixed size showing part of an inner container that may be
// taller. Dragging moves the container; with bounce on it can be pulled past either end and
// springs back when let go, with bounce off it stops at the ends. It opens scrolled to the top.
// Children are drawn clipped to the view, and what is clipped away takes no touches.
//
// Content goes into the inner container (addChild called on a ScrollView, not through a Node
// pointer, forwards there). The view hears
// a touch before the widgets inside it without taking it from them: a tap that moves less than
// kDragThreshold reaches the button under it, a touch that moves further becomes a drag, and the
// buttons under the finger are told it was cancelled.
#pragma once

#include "engine/ui/Widget.h"

namespace engine::ui {

class ScrollView : public Widget {
public:
    static constexpr float kDragThreshold = 10; // scene units
    static Ptr<ScrollView> create();
    bool init() override;

    // The visible part: the scroll view's content size.
    void setViewSize(Size size);
    Size getViewSize() const { return getContentSize(); }
    // At least as tall as the view; setting it scrolls back to the top.
    void setInnerContainerSize(Size size);
    Size getInnerContainerSize() const { return mContainer->getContentSize(); }
    Node* getInnerContainer() const { return mContainer.get(); }
    void setBounceEnabled(bool on) { mBounce = on; }
    bool isBounceEnabled() const { return mBounce; }

    void addChild(Ptr<Node> child) { mContainer->addChild(std::move(child)); }
    void addChild(Ptr<Node> child, int localZOrder) { mContainer->addChild(std::move(child), localZOrder); }
    void addChild(Ptr<Node> child, int localZOrder, int tag)
    {
        mContainer->addChild(std::move(child), localZOrder, tag);
    }

    void jumpToTop();
    void jumpToBottom();
    // How far the content is scrolled down from the top (0 at the top).
    float getScrolledDistance() const;
    bool isDragging() const { return mDragging; }

    bool showsDescendantAt(Vec2 worldPoint) const override;
    void update(float dt) override;
    void onEnter() override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity,
               Color3B parentColor) override;

protected:
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    Node* touchListenerNode() override { return mTouchCatcher.get(); }
    bool swallowsTouches() const override { return false; }

private:
    // Container y at the top and at the bottom of its travel.
    float topY() const;
    float bottomY() const { return 0; }
    void moveContainerBy(float dy);
    void finishDrag();

    Ptr<Node> mContainer;
    Ptr<Node> mTouchCatcher; // drawn over the content, so its listener is asked first
    bool mBounce = true;
    bool mTracking = false;
    bool mDragging = false;
    bool mSpringing = false;
};

} // namespace engine::ui
