#pragma once
#include <functional>
#include <string>

#include "engine/Math.h"

namespace engine {
class GameObject;
class SpriteRenderer;
}  // namespace engine
class ActorLevelPoint;

// Small builders of an actor's look, shared by the battle's templates and the editor's
// stand-ins, so that a placed building reads exactly as it will in play.
namespace parts {

// A child of `parent` at a local position.
engine::GameObject* Child(engine::GameObject& parent, const std::string& name,
                          engine::Vec3 local = {});

// A sprite of the given size and drawing order on `go`.
engine::SpriteRenderer* Sprite(engine::GameObject& go, const std::string& sprite, engine::Vec2 size,
                               int order);

// The power label and three slot markers above a building. `dressLabel` gets the label's
// object as soon as its text is on it, before the markers are made (the battle makes
// the number pressable there).
ActorLevelPoint* BuildLevelPoint(engine::GameObject& root,
                                 const std::function<void(engine::GameObject&)>& dressLabel = {});

}  // namespace parts
