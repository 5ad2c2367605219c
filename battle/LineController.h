#pragma once
#include <vector>

#include "battle/LineModel.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "framework/ComponentSingleton.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine
class GameActor;
class LevelPlane;
class LineRender;

// Turns the player's touches into lines (drag from an own building to another) and
// cuts (swipe from empty ground across own lines), and draws every line each frame.
class LineController : public Tessel::ComponentSingleton<LineController> {
public:
    LineRender* lineRender = nullptr;  // the drag line, and the template of laid lines
    engine::GameObject* lineRoot = nullptr;
    engine::Camera* camera = nullptr;
    LevelPlane* levelPlane = nullptr;
    engine::GameObject* mouseTrailRendererObj = nullptr;
    std::vector<GameActor*> tempLineGameActors;  // 0: drag's begin, 1: building under the finger
    engine::Vec3 mouseBeginPoint;

    void Init(const std::vector<GameActor*>& allGameActors);
    void Reset();
    void CreateLineObj(const std::vector<GameActor*>& actorsInLine);
    void CreateLineObj(GameActor* from, GameActor* to);
    // A laid line's drawing, put away when the line breaks for the next line to take.
    void RecycleLine(LineRender& render);
    engine::Vec3 GetNowMousePos() const;
    void HandleMouseButtonUp();
    void RefreshTempLineColor(engine::Vec3 beginPoint, engine::Vec3 endPoint);
    void RefreshMouseTrailRenderer(bool show, engine::Vec3 pos);

    void OnGameActorPointerDown(GameActor* actor);
    void OnGameActorPointerEnter(GameActor* actor);
    void OnGameActorPointerExit(GameActor* actor);
    void OnGameActorPointerUp(GameActor* actor);
    void OnLevelPanelPointerDown();

    void Update() override;

private:
    LineRender* MakeLineObj();
    std::vector<engine::Weak<LineRender>> _spareLines;
    LineModelPool _models;
};
