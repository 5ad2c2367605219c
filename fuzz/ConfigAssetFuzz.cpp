// Configuration assets: the input stands in for each asset in turn and is loaded the
// way the game loads it, core assets through the start-up check. A broken asset must
// give its defaults with a log line, never a crash or a value out of its range.
#include <cstdlib>
#include <functional>

#include "FuzzSupport.h"
#include "app/GameConfig.h"
#include "battle/ActorConfig.h"
#include "battle/ActorPerfabConfig.h"
#include "battle/BehaviorTasks.h"
#include "engine/Engine.h"
#include "engine/PlainJson.h"
#include "features/FlyChestSystem.h"
#include "features/GameGuideConfig.h"
#include "features/GoodsConfig.h"
#include "features/PropSystem.h"
#include "framework/LDebug.h"
#include "framework/LocalizationConfig.h"
#include "main/CoreAssets.h"
#include "platform/MaxSdkSettings.h"
#include "services/NetworkSetting.h"

namespace {

template <class T>
void Load(const std::string& text) {
    auto& eng = fuzz::QuietEngine();
    eng.resources().SetOverride(T::ResourcePath(), text);
    T::Unload();
    T::Instance();
    fuzz::ResetBetweenInputs();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietEngine();
    RegisterBattleTasks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = fuzz::Text(data, size);
    // The quick reader of plain JSON reads only what the library reads, as it reads it.
    if (const auto quick = engine::ParsePlainJson(text)) {
        const auto full = nlohmann::json::parse(text, nullptr, false);
        if (full.is_discarded() || *quick != full || quick->dump() != full.dump()) std::abort();
    }
    auto& eng = fuzz::QuietEngine();
    // One core asset per input, picked by its bytes: the check reads the other core
    // assets from disk, too slow to do for each of them every time.
    const auto& core = CoreAssetPaths();
    eng.resources().SetOverride(core[std::hash<std::string>{}(text) % core.size()], text);
    CheckCoreAssets(eng);
    fuzz::ResetBetweenInputs();
    Load<ActorConfig>(text);
    Load<ActorPerfabConfig>(text);
    Load<GoodsConfig>(text);
    Load<PropConfig>(text);
    Load<GameConfig>(text);
    Load<GameGuideConfig>(text);
    Load<FlyChestConfig>(text);
    Load<LocalizationConfig>(text);
    Load<LogSwitcher>(text);
    Load<NetworkSetting>(text);
    eng.resources().SetOverride("MaxSdkSettings", text);
    platform::MaxSdkSettings::Load("MaxSdkSettings");
    fuzz::ResetBetweenInputs();
    return 0;
}
