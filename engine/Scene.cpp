#include "engine/Scene.h"

#include "engine/Director.h"
#include "engine/Physics.h"

namespace engine {

Ptr<Scene> Scene::create() { return createWithInit<Scene>(); }

Ptr<Scene> Scene::createWithPhysics()
{
    Ptr<Scene> scene = make<Scene>();
    if (!scene->initWithPhysics()) return nullptr;
    return scene;
}

bool Scene::init()
{
    setAnchorPoint({0, 0});
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

bool Scene::initWithPhysics()
{
    if (!init()) return false;
    mPhysicsWorld = PhysicsWorld::create(this);
    return mPhysicsWorld != nullptr;
}

Scene::~Scene() = default;

Ptr<Layer> Layer::create() { return createWithInit<Layer>(); }

bool Layer::init()
{
    setAnchorPoint({0, 0});
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

Ptr<LayerColor> LayerColor::create(Color4B color)
{
    const Size size = Director::getInstance()->getVisibleSize();
    return create(color, size.width, size.height);
}

Ptr<LayerColor> LayerColor::create(Color4B color, float width, float height)
{
    Ptr<LayerColor> layer = make<LayerColor>();
    if (!layer->initWithColor(color, width, height)) return nullptr;
    return layer;
}

bool LayerColor::initWithColor(Color4B color, float width, float height)
{
    if (!Layer::init()) return false;
    setContentSize({width, height});
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity, Color3B color)
{
    const Size s = getContentSize();
    const Vec2 corners[4] = {transform.apply({0, 0}), transform.apply({s.width, 0}),
                             transform.apply({s.width, s.height}), transform.apply({0, s.height})};
    const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    renderer.drawQuad(nullptr, corners, uvs, Color4B(color, opacity));
}

} // namespace engine
