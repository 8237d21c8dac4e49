// An offscreen picture that nodes can be drawn into: snapshots of screens and of drawings.
//
//     Ptr<RenderTexture> rt = RenderTexture::create(200, 100);
//     rt->beginWithClear(Color4B(0, 0, 0, 0));
//     rt->render(*node);        // the node at its position, in the texture's own space (y-up)
//     rt->end();
//     Ptr<Sprite> shot = Sprite::createWithTexture(rt->getTexture());
//
// The texture is `width` x `height` pixels and is drawn one pixel per scene unit. The node itself
// shows the texture centred in its content box (width x height). What is drawn into a cleared
// texture has its colours multiplied by alpha; sprites made from it draw it accordingly.
#pragma once

#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

#include <string>

namespace engine {

class RenderTexture : public Node {
public:
    // Null (with a log line) when the renderer cannot draw into textures.
    static Ptr<RenderTexture> create(int width, int height);
    bool initWithSize(int width, int height);
    ~RenderTexture() override;

    // From begin() to end(), drawing goes into the texture.
    void begin();
    void beginWithClear(Color4B color);
    void beginWithClear(float r, float g, float b, float a);
    void end();
    // Clears the texture (between begin and end, or on its own).
    void clear(Color4B color);
    // Draws `node` and its children into the texture, the node placed by its own position,
    // anchor, rotation and scale in the texture's space. Only between begin() and end().
    void render(Node& node);

    Texture2D* getTexture() const { return mTexture.get(); }
    // The sprite this node shows the texture with.
    Sprite* getSprite() const { return mSprite.get(); }

    // The texture's pixels (RGBA, not multiplied by alpha); null when they cannot be read.
    Ptr<Image> newImage() const;
    // A PNG, or a JPEG when the name ends in .jpg / .jpeg; a relative name goes in the writable directory.
    bool saveToFile(const std::string& fileName) const;

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity, Color3B color) override;

private:
    Ptr<Texture2D> mTexture;
    Ptr<Sprite> mSprite;
    bool mDrawing = false;
};

} // namespace engine
