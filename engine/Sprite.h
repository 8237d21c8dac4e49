// A picture on screen, or a blank tinted rectangle.
//
// A picture sprite draws its texture rectangle (in the picture's pixels; the whole picture by
// default) at rectangle size / content scale factor, times its scale, centred on the centre of
// its content box. Setting the texture or the texture rectangle also sets the content size to the
// drawn size; setting the content size afterwards changes only what is reported and where children
// go, never the drawing.
//
// A blank sprite has no picture: its texture rectangle is in scene units and it draws a rectangle
// of that size in its colour (white, tinted by setColor). The game draws its coloured bars so.
//
// Consecutive sprites of one texture go into one draw call. A sprite keeps the quad it last drew:
// drawn again with the same transform, opacity and colour (and the same content scale, onto a
// target as high), it hands the renderer that quad as it is. Most sprites of a screen stand still
// from frame to frame, and working out their corners and texture coordinates every frame was most
// of the scene graph's drawing work. Whatever else shapes the quad (the picture, its part, a flip,
// the blend mode, the content box) throws the kept quad away when it changes.
#pragma once

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"

#include <string>

namespace engine {

class Sprite : public Node {
public:
    // A blank sprite: nothing to draw until it is given a texture rectangle.
    static Ptr<Sprite> create();
    // A picture file through the texture cache; null (with a log line) when it cannot be loaded.
    static Ptr<Sprite> create(const std::string& fileName);
    static Ptr<Sprite> create(const std::string& fileName, const Rect& rect);
    static Ptr<Sprite> createFromTexture(Ptr<Texture> texture);
    static Ptr<Sprite> createFromTexture(Ptr<Texture> texture, const Rect& rect);

    bool init() override;
    bool initFromFile(const std::string& fileName);
    bool initFromTexture(Ptr<Texture> texture);
    bool initFromTexture(Ptr<Texture> texture, const Rect& rect);

    // A new texture shows all of it (and sets the content size to match); null makes the sprite blank.
    void setTexture(Ptr<Texture> texture);
    void setTexture(const std::string& fileName);
    Texture* texture() const { return mTexture.get(); }

    // The part of the picture to draw, in its pixels (blank sprites: in scene units).
    void setPictureRect(const Rect& rect);
    const Rect& pictureRect() const { return mRect; }

    void setMirrored(bool flipped);
    bool isMirrored() const { return mFlippedX; }
    void setUpsideDown(bool flipped);
    bool isUpsideDown() const { return mFlippedY; }

    void setBlend(BlendMode mode);
    BlendMode blend() const { return mBlend; }

    void setSize(const Size& size) override;

    // The size the picture is drawn at before the node's scale, in scene units.
    Size drawnSize() const;

    void drawSelf(Renderer& renderer, const Transform& transform, uint8_t opacity, Rgb color) override;

private:
    // What the kept quad was made from, besides the sprite's own state. Compared bit for bit: a
    // value that compares equal but differs in its bits (0 and -0) only makes a new quad.
    struct DrawnWith {
        Transform transform;
        uint32_t opacityAndColor = 0; // opacity, red, green, blue, a byte each
        float contentScale = 0;
        uint32_t textureFlags = 0; // premultiplied, drawn at pixel size: its owner may change them
    };
    // Works out the quad for mDrawnWith into mQuad; false when there is nothing to draw.
    bool prepareQuad(const Renderer& renderer, uint8_t opacity, Rgb color);
    void forgetQuad() { mQuadKept = false; }

    Ptr<Texture> mTexture;
    Rect mRect;
    bool mFlippedX = false;
    bool mFlippedY = false;
    BlendMode mBlend = BlendMode::Alpha;

    DrawnWith mDrawnWith;
    PreparedQuad mQuad;
    BlendMode mQuadBlend = BlendMode::Alpha; // the blend the quad is drawn with
    bool mQuadKept = false;
    bool mQuadEmpty = false; // nothing to draw for those values
};

} // namespace engine
