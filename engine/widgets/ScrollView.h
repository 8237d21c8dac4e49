// A vertical scroll view: a view of a fixed size showing part of an inner container that may be
// taller. Dragging moves the container; with bounce on it can be pulled past either end and
// springs back when let go, with bounce off it stops at the ends. It opens scrolled to the top.
// Children are drawn clipped to the view, and what is clipped away takes no touches.
//
// Content goes into the inner container (addChild called on a ScrollView, not through a Node
// pointer, forwards there). The view hears
// a touch before the widgets inside it without taking it from them: a tap that moves less than
// kDragThreshold reaches the button under it, a touch that moves further becomes a drag, and the
// buttons under the finger are told it was cancelled. The mouse wheel over the view scrolls it
// too, a tenth of the view a notch, never past either end.
#pragma once

#include "engine/TouchWidget.h"

namespace engine {

class ScrollView : public TouchWidget {
public:
    static constexpr float kDragThreshold = 10;     // scene units
    static constexpr float kWheelNotchShare = 0.1f; // of the view's height
    static Ptr<ScrollView> create();
    bool init() override;

    // The visible part: the scroll view's content size.
    void setViewSize(Size size);
    Size viewSize() const { return size(); }
    // At least as tall as the view; setting it scrolls back to the top.
    void setInnerSize(Size size);
    Size innerSize() const { return mContainer->size(); }
    Node* inner() const { return mContainer.get(); }
    void setBounce(bool on) { mBounce = on; }
    bool bounces() const { return mBounce; }

    void addChild(Ptr<Node> child) { mContainer->addChild(std::move(child)); }
    void addChild(Ptr<Node> child, int z) { mContainer->addChild(std::move(child), z); }
    void addChild(Ptr<Node> child, int z, int tag) { mContainer->addChild(std::move(child), z, tag); }

    void scrollToTop();
    void scrollToBottom();
    // How far the content is scrolled down from the top (0 at the top).
    float scrolledDistance() const;
    bool isDragging() const { return mDragging; }

    bool showsDescendantAt(Vec2 worldPoint) const override;
    void update(float dt) override;
    void onEntered() override;
    void onLeaving() override;
    void drawWithChildren(Renderer& renderer, const Transform& parentTransform, uint8_t parentOpacity,
                          Rgb parentColor) override;

protected:
    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;
    Node* touchListenerNode() override { return mTouchCatcher.get(); }
    bool swallowsTouches() const override { return false; }

private:
    // Container y at the top and at the bottom of its travel.
    float topY() const;
    float bottomY() const { return 0; }
    void moveContainerBy(float dy);
    void finishDrag();
    void wheelTurned(Vec2 at, float notches, Event* event);

    Ptr<Node> mContainer;
    Ptr<Node> mTouchCatcher; // drawn over the content, so its listener is asked first
    Ptr<WheelListener> mWheelListener;
    bool mBounce = true;
    bool mTracking = false;
    bool mDragging = false;
    bool mSpringing = false;
};

} // namespace engine
