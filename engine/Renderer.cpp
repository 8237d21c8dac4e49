#include "engine/Renderer.h"

#include "engine/Texture.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Renderer::attach(SDL_Renderer* renderer, int pixelWidth, int pixelHeight)
{
    // Textures belong to the renderer that made them; when it goes, so do they.
    if (mSDL && renderer != mSDL) Texture::dropTexturesOf(mSDL);
    mSDL = renderer;
    mPixelWidth = pixelWidth;
    mPixelHeight = pixelHeight;
    mMaskingSupport = -1;
    // Open batches name the old renderer's textures: they are dropped undrawn.
    dropOpenBatches();
    mTargets.clear();
    mWindowClips.clear();
}

void Renderer::beginFrame(Rgba clearColor)
{
    mDrawCalls = 0;
    dropOpenBatches();
    mTargets.clear();
    mWindowClips.clear();
    if (!mSDL || !mDrawingEnabled) return;
    SDL_SetRenderTarget(mSDL, nullptr);
    SDL_RenderSetClipRect(mSDL, nullptr);
    SDL_SetRenderDrawColor(mSDL, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    SDL_RenderClear(mSDL);
}

void Renderer::endFrame()
{
    flush();
    if (mSDL && mDrawingEnabled) SDL_RenderPresent(mSDL);
}

namespace {
SDL_BlendMode sdlBlend(BlendMode mode)
{
    switch (mode) {
    case BlendMode::Alpha:
        return SDL_BLENDMODE_BLEND;
    case BlendMode::Additive:
        return SDL_BLENDMODE_ADD;
    case BlendMode::Premultiplied:
        return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                          SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                          SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    case BlendMode::MaskKeep:
        return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                          SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    case BlendMode::MaskCut:
        return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                          SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                          SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    case BlendMode::Replace:
        return SDL_BLENDMODE_NONE;
    }
    return SDL_BLENDMODE_BLEND;
}
} // namespace

namespace {
bool overlaps(const PixelBox& a, const PixelBox& b)
{
    // A pixel to spare on every side: triangles that only touch may still share edge pixels once
    // the rasteriser has rounded them.
    constexpr float kSpare = 1.0f;
    return !(a.maxX + kSpare < b.minX || b.maxX < a.minX - kSpare || a.maxY + kSpare < b.minY ||
             b.maxY < a.minY - kSpare);
}

// The bounds in target pixels (y down) of `count` points in window units (y up), the i-th of
// which is positionOf(i).
template <class PositionOf> PixelBox pixelBounds(int count, float targetHeight, PositionOf positionOf)
{
    Vec2 p = positionOf(0);
    float minX = p.x, maxX = p.x, minY = p.y, maxY = p.y;
    for (int i = 1; i < count; ++i) {
        p = positionOf(i);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, targetHeight - maxY, maxX, targetHeight - minY};
}

// The corners of a quad that its two triangles take, sharing the diagonal 0-2.
constexpr int kQuadCorners[6] = {0, 1, 2, 0, 2, 3};

// Doubling keeps the growth to a few steps in the first frames; later frames find the room.
template <class Storage> void growTo(Storage& storage, int needed)
{
    if (static_cast<size_t>(needed) > storage.size())
        storage.resize(std::max(static_cast<size_t>(needed), storage.size() * 2));
}
} // namespace

Renderer::Batch& Renderer::batchFor(Texture* texture, SDL_Texture* sdlTexture, BlendMode blend, const PixelBox& box,
                                    int vertices)
{
    // The latest open batch of this texture and blend mode, unless something drawn after it
    // overlaps these triangles: they would then have to be drawn after that.
    Batch* found = nullptr;
    for (int i = mOpenBatches - 1; i >= 0; --i) {
        Batch& b = mBatches[static_cast<size_t>(i)];
        if (b.sdlTexture == sdlTexture && b.blend == blend) {
            found = &b;
            break;
        }
        if (overlaps(box, b.box)) break;
    }
    if (!found) {
        if (mOpenBatches == kOpenBatches) drawOldestBatch();
        if (static_cast<size_t>(mOpenBatches) == mBatches.size()) mBatches.emplace_back();
        found = &mBatches[static_cast<size_t>(mOpenBatches++)];
        found->texture = texture;
        found->sdlTexture = sdlTexture;
        found->blend = blend;
        found->vertexCount = 0;
        found->indexCount = 0;
        found->quadsOnly = true;
        found->box = box;
    } else {
        found->box.unite(box);
    }
    growTo(found->vertices, found->vertexCount + vertices);
    return *found;
}

void Renderer::drawTriangles(Texture* texture, const Vertex* vertices, int count, BlendMode blend)
{
    if (!mSDL || count <= 0) return;
    SDL_Texture* sdlTexture = texture ? texture->sdlTexture() : nullptr;
    if (texture && !sdlTexture) return; // its renderer has gone
    const float height = static_cast<float>(targetHeight());
    const PixelBox box = pixelBounds(count, height, [vertices](int i) { return vertices[i].position; });
    Batch& batch = batchFor(texture, sdlTexture, blend, box, count);
    growTo(batch.indices, batch.indexCount + count);
    if (batch.quadsOnly) {
        // The quads so far get their indices written out; from now on every index is.
        for (int q = 0; q < batch.vertexCount / 4; ++q)
            for (int k = 0; k < 6; ++k)
                batch.indices[static_cast<size_t>(q * 6 + k)] = q * 4 + kQuadCorners[k];
        batch.quadsOnly = false;
    }
    const int start = batch.vertexCount;
    SDL_Vertex* out = batch.vertices.data() + start;
    int* indices = batch.indices.data() + batch.indexCount;
    for (int i = 0; i < count; ++i)
        indices[i] = start + i;
    batch.vertexCount += count;
    batch.indexCount += count;
    for (int i = 0; i < count; ++i) {
        const Vertex& v = vertices[i];
        out[i].position.x = v.position.x;
        out[i].position.y = height - v.position.y;
        out[i].color = {v.color.r, v.color.g, v.color.b, mForceOpaque ? Uint8(255) : v.color.a};
    }
    if (texture) {
        for (int i = 0; i < count; ++i) {
            const Vec2 uv = texture->uvOnSdlTexture(vertices[i].uv);
            out[i].tex_coord = {uv.x, uv.y};
        }
    } else {
        for (int i = 0; i < count; ++i)
            out[i].tex_coord = {vertices[i].uv.x, vertices[i].uv.y};
    }
}

void Renderer::drawQuad(Texture* texture, const Vec2 corners[4], const Vec2 uvs[4], Rgba color, BlendMode blend)
{
    if (!mSDL) return;
    PreparedQuad quad;
    prepareQuad(texture, corners, uvs, color, quad);
    drawPreparedQuad(texture, quad, blend);
}

void Renderer::prepareQuad(const Texture* texture, const Vec2 corners[4], const Vec2 uvs[4], Rgba color,
                           PreparedQuad& out) const
{
    const int targetPixels = targetHeight();
    const auto height = static_cast<float>(targetPixels);
    out.box = pixelBounds(4, height, [corners](int i) { return corners[i]; });
    out.targetHeight = targetPixels;
    out.forcedOpaque = mForceOpaque;
    const SDL_Color c{color.r, color.g, color.b, mForceOpaque ? Uint8(255) : color.a};
    for (int i = 0; i < 4; ++i) {
        const Vec2 uv = texture ? texture->uvOnSdlTexture(uvs[i]) : uvs[i];
        out.vertices[i] = {{corners[i].x, height - corners[i].y}, c, {uv.x, uv.y}};
    }
}

void Renderer::drawPreparedQuad(Texture* texture, const PreparedQuad& quad, BlendMode blend)
{
    if (!mSDL) return;
    SDL_Texture* sdlTexture = texture ? texture->sdlTexture() : nullptr;
    if (texture && !sdlTexture) return; // its renderer has gone
    drawPreparedQuad(texture, sdlTexture, quad, blend);
}

void Renderer::addPreparedQuad(Texture* texture, SDL_Texture* sdlTexture, const PreparedQuad& quad, BlendMode blend)
{
    // Four corners copied into the batch and two triangles over them that share the diagonal 0-2,
    // so a quad costs four vertices, not six.
    if (!mSDL) return;
    Batch& batch = batchFor(texture, sdlTexture, blend, quad.box, 4);
    const int start = batch.vertexCount;
    SDL_Vertex* out = batch.vertices.data() + start;
    for (int i = 0; i < 4; ++i)
        out[i] = quad.vertices[i];
    if (!batch.quadsOnly) {
        growTo(batch.indices, batch.indexCount + 6);
        for (int k = 0; k < 6; ++k)
            batch.indices[static_cast<size_t>(batch.indexCount + k)] = start + kQuadCorners[k];
    }
    batch.vertexCount += 4;
    batch.indexCount += 6;
}

void Renderer::drawOldestBatch()
{
    if (mOpenBatches == 0) return;
    Batch& b = mBatches.front();
    if (mDrawingEnabled && b.vertexCount > 0) {
        if (b.sdlTexture)
            SDL_SetTextureBlendMode(b.sdlTexture, sdlBlend(b.blend));
        else
            SDL_SetRenderDrawBlendMode(mSDL, sdlBlend(b.blend));
        const int* indices = b.indices.data();
        if (b.quadsOnly) {
            for (auto q = static_cast<int>(mQuadIndices.size() / 6); q * 6 < b.indexCount; ++q)
                for (int k = 0; k < 6; ++k)
                    mQuadIndices.push_back(q * 4 + kQuadCorners[k]);
            indices = mQuadIndices.data();
        }
        SDL_RenderGeometry(mSDL, b.sdlTexture, b.vertices.data(), b.vertexCount, indices, b.indexCount);
    }
    ++mDrawCalls;
    b.texture = nullptr;
    // The next oldest moves to the front; the drawn batch's storage goes to the back for reuse.
    std::rotate(mBatches.begin(), mBatches.begin() + 1, mBatches.begin() + mOpenBatches);
    --mOpenBatches;
}

void Renderer::dropOpenBatches()
{
    for (int i = 0; i < mOpenBatches; ++i)
        mBatches[static_cast<size_t>(i)].texture = nullptr;
    mOpenBatches = 0;
}

void Renderer::flush()
{
    if (!mSDL) return;
    while (mOpenBatches > 0)
        drawOldestBatch();
}

void Renderer::clear(Rgba color)
{
    flush();
    if (!mSDL || !mDrawingEnabled) return;
    SDL_SetRenderDrawColor(mSDL, color.r, color.g, color.b, color.a);
    SDL_RenderClear(mSDL);
}

void Renderer::pushClipRect(const Rect& r)
{
    flush();
    const int height = targetHeight();
    // Whole pixels that the rectangle covers at least half of, as the rasteriser fills them.
    const int x0 = static_cast<int>(std::lround(r.minX()));
    const int x1 = static_cast<int>(std::lround(r.maxX()));
    const int y0 = height - static_cast<int>(std::lround(r.maxY()));
    const int y1 = height - static_cast<int>(std::lround(r.minY()));
    SDL_Rect clip{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    std::vector<SDL_Rect>& stack = clips();
    if (!stack.empty()) {
        SDL_Rect both;
        if (!SDL_IntersectRect(&clip, &stack.back(), &both)) both = {0, 0, 0, 0};
        clip = both;
    }
    stack.push_back(clip);
    applyClip();
}

void Renderer::popClipRect()
{
    flush();
    std::vector<SDL_Rect>& stack = clips();
    if (!stack.empty()) stack.pop_back();
    applyClip();
}

bool Renderer::clipRect(Rect& out) const
{
    const std::vector<SDL_Rect>& stack = clips();
    if (stack.empty()) return false;
    const SDL_Rect& c = stack.back();
    out = Rect(static_cast<float>(c.x), static_cast<float>(targetHeight() - c.y - c.h), static_cast<float>(c.w),
               static_cast<float>(c.h));
    return true;
}

void Renderer::applyClip()
{
    if (!mSDL || !mDrawingEnabled) return;
    const std::vector<SDL_Rect>& stack = clips();
    if (stack.empty()) {
        SDL_RenderSetClipRect(mSDL, nullptr);
    } else if (stack.back().w <= 0 || stack.back().h <= 0) {
        // SDL takes an empty rectangle as "no clip"; a one-pixel clip outside the target hides everything.
        const SDL_Rect nowhere{-2, -2, 1, 1};
        SDL_RenderSetClipRect(mSDL, &nowhere);
    } else {
        SDL_RenderSetClipRect(mSDL, &stack.back());
    }
}

void Renderer::pushTarget(Texture& target)
{
    flush();
    mTargets.push_back({target.sdlTexture(), target.pixelWidth(), target.pixelHeight(), {}});
    if (mSDL && mDrawingEnabled) SDL_SetRenderTarget(mSDL, target.sdlTexture());
    applyClip();
}

void Renderer::popTarget()
{
    flush();
    if (!mTargets.empty()) mTargets.pop_back();
    if (mSDL && mDrawingEnabled) SDL_SetRenderTarget(mSDL, mTargets.empty() ? nullptr : mTargets.back().texture);
    applyClip();
}

bool Renderer::supportsMasking()
{
    if (mMaskingSupport >= 0) return mMaskingSupport == 1;
    mMaskingSupport = 0;
    if (!mSDL || !SDL_RenderTargetSupported(mSDL)) return false;
    // Custom blend modes are refused by renderers that cannot do them; try one on a scratch texture.
    SDL_Texture* probe = SDL_CreateTexture(mSDL, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, 1, 1);
    if (!probe) return false;
    const bool ok = SDL_SetTextureBlendMode(probe, sdlBlend(BlendMode::MaskKeep)) == 0 &&
                    SDL_SetTextureBlendMode(probe, sdlBlend(BlendMode::Premultiplied)) == 0;
    SDL_DestroyTexture(probe);
    mMaskingSupport = ok ? 1 : 0;
    return ok;
}

} // namespace engine
