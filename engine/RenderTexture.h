// An offscreen picture that nodes can be drawn into: snapshots of screens and of drawings.
//
//     Ptr<RenderTexture> rt = RenderTexture::create(200, 100);
//     rt->beginDrawingCleared(Rgba(0, 0, 0, 0));
//     rt->render(*node);        // the node at its position, in the texture's own space (y-up)
//     rt->endDrawing();
//     Ptr<Sprite> shot = Sprite::createFromTexture(rt->texture());
//
// The texture is `width` x `height` pixels and is drawn one pixel per scene unit. The node itself
// shows the texture centred in its content box (width x height). What is drawn into a cleared
// texture has its colours multiplied by alpha; sprites made from it draw it accordingly.
#pragma once

#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

#include <string>

namespace engine {

class RenderTexture : public Node {
public:
    // Null (with a log line) when the renderer cannot draw into textures.
    static Ptr<RenderTexture> create(int width, int height);
    bool initSize(int width, int height);
    ~RenderTexture() override;

    // From beginDrawing() to endDrawing(), drawing goes into the texture.
    void beginDrawing();
    void beginDrawingCleared(Rgba color);
    void beginDrawingCleared(float r, float g, float b, float a);
    void endDrawing();
    // Clears the texture (between beginDrawing and endDrawing, or on its own).
    void clear(Rgba color);
    // Draws `node` and its children into the texture, the node placed by its own position,
    // anchor, rotation and scale in the texture's space. Only between beginDrawing() and endDrawing().
    void render(Node& node);

    Texture* texture() const { return mTexture.get(); }
    // The sprite this node shows the texture with.
    Sprite* sprite() const { return mSprite.get(); }

    // The texture's pixels (RGBA, not multiplied by alpha); null when they cannot be read.
    Ptr<Image> readImage() const;
    // A PNG, or a JPEG when the name ends in .jpg / .jpeg; a relative name goes in the writable directory.
    bool save(const std::string& fileName) const;

    void drawSelf(Renderer& renderer, const Transform& transform, uint8_t opacity, Rgb color) override;

private:
    Ptr<Texture> mTexture;
    Ptr<Sprite> mSprite;
    bool mDrawing = false;
};

} // namespace engine
