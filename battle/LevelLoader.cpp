#include "battle/LevelLoader.h"
#include "engine/GameObject.h"

#include <set>

#include "app/App.h"
#include "battle/ActorSystem.h"
#include "battle/LineSystem.h"
#include "engine/Engine.h"
#include "framework/ConfigIO.h"
#include "framework/StringFormat.h"

int LevelLoader::FixLevelID(int levelID) {
    constexpr int kMax = 100;   // GameConst::MaxLevelID
    constexpr int kCycle = 50;  // GameConst::RandomLevelBeginID
    static_assert(kMax == GameConst::MaxLevelID && kCycle == GameConst::RandomLevelBeginID);
    if (levelID <= kMax) return levelID;
    return kCycle + levelID % kCycle;
}

std::optional<LevelConfig> LevelLoader::ParseLevelConfig(const std::string& text,
                                                         const std::string& fileName) {
    auto& log = engine::Engine::Get().log();
    auto json = engine::ParseJson(text, fileName, log);
    if (!json) return std::nullopt;
    if (!json->is_object() || !json->contains("levelActorDatas") ||
        !(*json)["levelActorDatas"].is_array()) {
        log.Write(engine::LogType::Error, fileName + ": not a level (no \"levelActorDatas\" list)");
        return std::nullopt;
    }
    LevelConfig config;
    if (auto id = json->find("levelID"); id != json->end()) {
        if (id->is_number_integer()) {
            config.levelID = id->get<int>();
        } else {
            log.Write(engine::LogType::Error, fileName + ": field 'levelID': expected an integer");
        }
    }
    static const char* kRequired[] = {"actorID", "actorType", "actorGroupType", "level",
                                      "actorPos"};
    std::set<int> ids;
    const auto& list = (*json)["levelActorDatas"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& entry = list[i];
        std::string who = StringFormat("actor #{0}", i);
        if (entry.is_object() && entry.contains("actorID") && entry["actorID"].is_number_integer())
            who = StringFormat("actor {0} (#{1})", entry["actorID"].get<long long>(), i);
        auto skip = [&](const std::string& why) {
            log.Write(engine::LogType::Error, fileName + ": " + who + " skipped: " + why);
        };
        if (!entry.is_object()) {
            skip("not an object");
            continue;
        }
        std::string missing;
        for (const char* f : kRequired) {
            if (!entry.contains(f)) missing += missing.empty() ? f : std::string(", ") + f;
        }
        if (!missing.empty()) {
            skip("missing " + missing);
            continue;
        }
        auto data = std::make_shared<ActorData>();
        ConfigReader reader(entry, fileName + " " + who, log);
        data->Fields(reader);
        if (reader.Errors() > 0) {
            skip("bad field");
            continue;
        }
        if (!ids.insert(data->actorID).second) {
            skip("duplicate actorID");
            continue;
        }
        config.levelActorDatas.push_back(std::move(data));
    }
    return config;
}

std::optional<LevelConfig> LevelLoader::LoadLevelConfig(int levelID) {
    const std::string path = StringFormat("Level/{0}", levelID);
    auto text = engine::Engine::Get().resources().LoadText(path);
    if (!text) return std::nullopt;
    return ParseLevelConfig(*text, path + ".json");
}

void LevelLoader::LoadLevel(int levelID) {
    auto config = LoadLevelConfig(FixLevelID(levelID));
    if (!config) return;
    LoadLevel(*config);
}

void LevelLoader::LoadLevel(const LevelConfig& config) {
    ClearLevelObjs();
    auto& actors = App::Instance().GetSystem<ActorSystem>();
    for (auto& data : config.levelActorDatas) actors.CreateActor(actorRoot, data->Copy());
}

void LevelLoader::ClearLevelObjs() {
    App::Instance().GetSystem<ActorSystem>().RecoverAllObj();
    App::Instance().GetSystem<LineSystem>().BreakAllLines();
}
