#include "engine/Renderer.h"

#include "engine/Texture2D.h"

#include <algorithm>

namespace engine {

void Renderer::setSDLRenderer(SDL_Renderer* renderer, int pixelWidth, int pixelHeight)
{
    mSDL = renderer;
    mPixelWidth = pixelWidth;
    mPixelHeight = pixelHeight;
    mBatch.clear();
    mTargets.clear();
    mClips.clear();
}

void Renderer::beginFrame(Color4B clearColor)
{
    mDrawCalls = 0;
    if (!mSDL) return;
    SDL_SetRenderTarget(mSDL, nullptr);
    SDL_RenderSetClipRect(mSDL, nullptr);
    SDL_SetRenderDrawColor(mSDL, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    SDL_RenderClear(mSDL);
}

void Renderer::endFrame()
{
    flush();
    if (mSDL) SDL_RenderPresent(mSDL);
}

namespace {
SDL_BlendMode sdlBlend(BlendMode mode) { return mode == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND; }
} // namespace

void Renderer::drawTriangles(Texture2D* texture, const Vertex* vertices, int count, BlendMode blend)
{
    if (!mSDL || count <= 0) return;
    SDL_Texture* sdlTexture = texture ? texture->getSDLTexture() : nullptr;
    if (!mBatch.empty() && (sdlTexture != mBatchTexture || blend != mBatchBlend)) flush();
    mBatchTexture = sdlTexture;
    mBatchBlend = blend;
    const int height = mTargets.empty() ? mPixelHeight : mTargets.back().height;
    for (int i = 0; i < count; ++i) {
        const Vertex& v = vertices[i];
        SDL_Vertex out;
        out.position.x = v.position.x;
        out.position.y = static_cast<float>(height) - v.position.y;
        out.color = {v.color.r, v.color.g, v.color.b, v.color.a};
        out.tex_coord.x = v.uv.x;
        out.tex_coord.y = v.uv.y;
        mBatch.push_back(out);
    }
}

void Renderer::drawQuad(Texture2D* texture, const Vec2 corners[4], const Vec2 uvs[4], Color4B color, BlendMode blend)
{
    const Vertex v[6] = {{corners[0], color, uvs[0]}, {corners[1], color, uvs[1]}, {corners[2], color, uvs[2]},
                         {corners[0], color, uvs[0]}, {corners[2], color, uvs[2]}, {corners[3], color, uvs[3]}};
    drawTriangles(texture, v, 6, blend);
}

void Renderer::flush()
{
    if (!mSDL || mBatch.empty()) return;
    if (mBatchTexture) SDL_SetTextureBlendMode(mBatchTexture, sdlBlend(mBatchBlend));
    else SDL_SetRenderDrawBlendMode(mSDL, sdlBlend(mBatchBlend));
    SDL_RenderGeometry(mSDL, mBatchTexture, mBatch.data(), static_cast<int>(mBatch.size()), nullptr, 0);
    ++mDrawCalls;
    mBatch.clear();
}

void Renderer::pushClipRect(const Rect& r)
{
    flush();
    const int height = mTargets.empty() ? mPixelHeight : mTargets.back().height;
    SDL_Rect clip{static_cast<int>(r.getMinX()), height - static_cast<int>(r.getMaxY()), static_cast<int>(r.size.width),
                  static_cast<int>(r.size.height)};
    if (!mClips.empty()) {
        SDL_Rect both;
        if (!SDL_IntersectRect(&clip, &mClips.back(), &both)) both = {0, 0, 0, 0};
        clip = both;
    }
    mClips.push_back(clip);
    applyClip();
}

void Renderer::popClipRect()
{
    flush();
    if (!mClips.empty()) mClips.pop_back();
    applyClip();
}

void Renderer::applyClip()
{
    if (!mSDL) return;
    if (mClips.empty()) SDL_RenderSetClipRect(mSDL, nullptr);
    else SDL_RenderSetClipRect(mSDL, &mClips.back());
}

void Renderer::pushTarget(SDL_Texture* target, int pixelWidth, int pixelHeight)
{
    flush();
    mTargets.push_back({target, pixelWidth, pixelHeight});
    if (mSDL) SDL_SetRenderTarget(mSDL, target);
}

void Renderer::popTarget()
{
    flush();
    if (!mTargets.empty()) mTargets.pop_back();
    if (mSDL) SDL_SetRenderTarget(mSDL, mTargets.empty() ? nullptr : mTargets.back().texture);
}

} // namespace engine
