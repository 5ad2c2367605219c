#include "services/OrganicInstallExtra.h"

#include "engine/GameObject.h"
#include "engine/UIControls.h"
#include "framework/LDebug.h"
#include "services/SDKManager.h"

void OrganicInstallExtra::Awake() {
    if (!btn) btn = gameObject().GetComponent<engine::Button>();
    // It listens for as long as it lives, enabled or not, as the control always did.
    if (btn) _click = btn->onClick.Add([this] { OnClickSelf(); });
}

void OrganicInstallExtra::OnEnable() {
    clickCount = 0;
}

void OrganicInstallExtra::OnDestroy() {
    if (btn) btn->onClick.Remove(_click);
}

void OrganicInstallExtra::OnClickSelf() {
    ++clickCount;
    LDebug::Log("OrganicInstallExtra OnClickSelf,clickCount:" + std::to_string(clickCount));
    if (clickCount >= ClicksToSwitch) SDKManager::SetAppsFlyerNonOrganicInstall();
}
