// The result card's thumbnail: the capture taken when the game was lost, in a dark frame, growing
// in above the buttons, settling, and flying into the share button, where it vanishes.
//
// The picture and its frame are children of the layer they are shown in (the overlay itself, above
// the veil), not of a node of their own, so that the card's layer keeps them on top of everything
// it draws. This piece builds and flies them and keeps them for whoever asks after them; its times,
// scales and place are Sharing's.
#pragma once

#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

class ResultThumbnail {
public:
    // Builds the frame and the capture's own picture (the texture the engine captured into, as the
    // window showed it) in `layer` at z-order `z`, transparent, fitting the free height above one
    // row of buttons (two with the extra button). False, with a log line and nothing built, when
    // there is no picture to show.
    bool createScreenShot(engine::Node* layer, int z, engine::Ptr<engine::Texture> picture, float bannerHeight,
                          float buttonHeight, bool extraButton);
    // Frame and picture grow in, settle, wait, fly into `shareButton` and leave their layer.
    void showScreenShot(engine::Vec2 shareButton);

    // Null until a thumbnail has been built; kept after it has gone from its layer.
    engine::Sprite* picture() const { return mShot.get(); }
    engine::Sprite* frame() const { return mFrame.get(); }

private:
    engine::Ptr<engine::Sprite> mShot, mFrame;
};
