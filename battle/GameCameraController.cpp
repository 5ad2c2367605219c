#include "battle/GameCameraController.h"
#include "engine/GameObject.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "framework/Log.h"

float GameCameraController::TargetSize(float basicSize, int width, int height) {
    if (width <= 0) return basicSize;
    // Wider than 9:16 (a tablet, a landscape window): the field's height as on a 9:16
    // phone, and more ground at the sides, so the top row and the props keep clear of it.
    if (static_cast<long long>(width) * 16 > static_cast<long long>(height) * 9) return basicSize;
    return basicSize * 1080.f / 1920.f * static_cast<float>(height) / static_cast<float>(width);
}

void GameCameraController::OnEnable() {
    Fit();
}

void GameCameraController::LateUpdate() {
    const engine::Screen& screen = engine::Engine::Get().screen();
    if (screen.width != _fittedWidth || screen.height != _fittedHeight) Fit();
}

void GameCameraController::Fit() {
    const engine::Screen& screen = engine::Engine::Get().screen();
    _fittedWidth = screen.width;
    _fittedHeight = screen.height;
    const float target = TargetSize(basicSize, screen.width, screen.height);
    Tessel::Log::InfoFormat("GameCameraController width:{0},height:{1},targetSize:{2}",
                            screen.width, screen.height, target);
    if (gameCamera) gameCamera->SetOrthographicSize(std::clamp(target, MinSize, MaxSize));
}
