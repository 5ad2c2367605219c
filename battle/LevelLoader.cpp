/*
 * Turns level text into checked actor data and builds the battle from it. ParseLevel serves two
 * readings, told apart by whether `error` is null: a strict one that rejects the level at its
 * first bad actor, and a tolerant one that skips bad actors. Loading by number uses the strict
 * one. Building the level clears the old objects, creates the actors, then sizes the troop and
 * effect pools from estimates of how many troops can be under way.
 */
#include "battle/LevelLoader.h"
#include "engine/GameObject.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "app/App.h"
#include "battle/ActorConfig.h"
#include "battle/ActorSystem.h"
#include "battle/GameEffectManager.h"
#include "battle/LineSystem.h"
#include "engine/Engine.h"
#include "framework/ConfigIO.h"
#include "framework/StringFormat.h"

int LevelLoader::FixLevelID(int levelID) {
    constexpr int kMax = 100;   // GameConst::MaxLevelID
    constexpr int kCycle = 50;  // GameConst::RandomLevelBeginID
    static_assert(kMax == GameConst::MaxLevelID && kCycle == GameConst::RandomLevelBeginID);
    if (levelID <= kMax) return levelID;
    // Past level 100 the numbers cycle through 50 to 99: 101 gives 51, 149 gives 99, and 150 gives
    // 50 again. Level 100 itself is not repeated.
    return kCycle + levelID % kCycle;
}

namespace {

std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// A value the reader took that the battle cannot use; empty when all is well.
std::string OutOfRange(const ActorData& d) {
    const auto field = [](const char* name, const std::string& why) {
        return "field '" + std::string(name) + "': " + why;
    };
    if (d.level < 0 || d.level > LevelLimits::MaxPower)
        return field("level",
                     StringFormat("power {0} is outside 0..{1}", d.level, LevelLimits::MaxPower));
    // A cap of 0 is a building that never grows; the level tool still asks for 1 or more.
    if (d.levelMax < 0 || d.levelMax > LevelLimits::MaxPower)
        return field("levelMax",
                     StringFormat("{0} is outside 0..{1}", d.levelMax, LevelLimits::MaxPower));
    // Barriers are exempt, so one may hold more power than its levelMax.
    if (!d.IsBarrier() && d.level > d.levelMax)
        return field("level",
                     StringFormat("power {0} is above its levelMax {1}", d.level, d.levelMax));
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too. The
    // coordinate check below does the same.
    if (!(d.beginWaitTime >= 0 && d.beginWaitTime <= LevelLimits::MaxWaitSeconds))
        return field("beginWaitTime", Num(d.beginWaitTime) + " s is outside 0.." +
                                          Num(LevelLimits::MaxWaitSeconds) + " s");
    for (float c : {d.actorPos.x, d.actorPos.y, d.actorPos.z}) {
        if (!(std::abs(c) <= LevelLimits::MaxCoordinate))
            return field("actorPos", "(" + Num(d.actorPos.x) + ", " + Num(d.actorPos.y) + ", " +
                                         Num(d.actorPos.z) + ") is farther than " +
                                         Num(LevelLimits::MaxCoordinate) + " from the centre");
    }
    return {};
}

// Both readings of a level file. Strict stops at the first bad actor and says why in
// `error`; tolerant logs each bad actor, skips it and reads on.
std::optional<LevelConfig> ParseLevel(const std::string& text, const std::string& fileName,
                                      engine::LogSink& log, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<LevelConfig> {
        if (error) *error = why;
        log.Write(engine::LogType::Error, why);
        return std::nullopt;
    };
    // Comparing the line count before and after parsing shows whether the parser logged a reason;
    // without one, a general message is used.
    const std::size_t before = log.Lines().size();
    auto json = engine::ParseJson(text, fileName, log);
    if (!json) {
        // The parser's line already says where.
        if (error)
            *error = log.Lines().size() > before ? log.Lines().back().text
                                                 : fileName + ": not valid JSON";
        return std::nullopt;
    }
    if (!json->is_object() || !json->contains("levelActorDatas") ||
        !(*json)["levelActorDatas"].is_array())
        return fail(fileName + ": not a level (no \"levelActorDatas\" list)");
    LevelConfig config;
    // The level number is optional. A bad one fails a strict reading, while a tolerant one logs it
    // and keeps the default.
    if (auto id = json->find("levelID"); id != json->end()) {
        if (id->is_number_integer() && id->get<long long>() >= 0 &&
            id->get<long long>() <= INT32_MAX) {
            config.levelID = id->get<int>();
        } else if (error) {
            return fail(fileName + ": field 'levelID': expected a whole number from 0 to " +
                        std::to_string(INT32_MAX));
        } else {
            log.Write(engine::LogType::Error, fileName + ": field 'levelID': expected an integer");
        }
    }
    const auto& list = (*json)["levelActorDatas"];
    // Too many actors rejects the whole level in both readings, before any entry is read.
    if (list.size() > LevelLimits::MaxActors)
        return fail(StringFormat("{0}: holds {1} actors; a level may hold at most {2}", fileName,
                                 list.size(), LevelLimits::MaxActors));
    static const char* kRequired[] = {"actorID", "actorType", "actorGroupType", "level",
                                      "actorPos"};
    std::set<int> ids;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& entry = list[i];
        std::string who = StringFormat("actor #{0}", i);
        if (entry.is_object() && entry.contains("actorID") && entry["actorID"].is_number_integer())
            who = StringFormat("actor {0} (#{1})", entry["actorID"].get<long long>(), i);
        std::string why;
        auto data = std::make_shared<ActorData>();
        if (!entry.is_object()) {
            why = "not an object";
        } else {
            std::string missing;
            for (const char* f : kRequired) {
                if (!entry.contains(f)) missing += missing.empty() ? f : std::string(", ") + f;
            }
            // Lists all absent fields at once, for example "missing level, actorPos". The reader
            // is then not run on this entry.
            if (!missing.empty()) why = "missing " + missing;
        }
        if (why.empty()) {
            // The reader's own line names the field; in a strict reading it becomes the error.
            engine::LogSink fieldLog(8);
            fieldLog.SetEcho(false);
            ConfigReader reader(entry, fileName + " " + who, error ? fieldLog : log);
            data->Fields(reader);
            if (reader.Errors() > 0) {
                if (!error) {
                    why = "bad field";
                } else {
                    std::string line =
                        fieldLog.Lines().empty() ? "bad field" : fieldLog.Lines().front().text;
                    // fail() puts the file and actor in front again, so the reader's own prefix is
                    // cut here. The note about a default goes too, since a strict reading rejects
                    // the actor instead of using one.
                    const std::string prefix = fileName + " " + who + ": ";
                    if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());
                    if (auto tail = line.find("; using the default"); tail != std::string::npos)
                        line.erase(tail);
                    why = line;
                }
            } else if (std::string range = OutOfRange(*data); !range.empty()) {
                // In a tolerant reading the details go to the log here and the skip line below
                // says only "bad field"; a strict reading carries them in the error.
                if (!error) log.Write(engine::LogType::Error, fileName + " " + who + ": " + range);
                why = error ? range : "bad field";
            } else if (!ids.insert(data->actorID).second) {
                // An id is claimed only by an actor that passed the checks above, so a rejected
                // entry does not block a later valid one with the same id. Between valid
                // duplicates, the first is kept.
                why = "duplicate actorID";
            }
        }
        if (why.empty()) {
            config.levelActorDatas.push_back(std::move(data));
            continue;
        }
        if (error) return fail(fileName + ": " + who + ": " + why);
        log.Write(engine::LogType::Error, fileName + ": " + who + " skipped: " + why);
    }
    return config;
}

}  // namespace

std::optional<LevelConfig> LevelLoader::ParseLevelFile(const std::string& text,
                                                       const std::string& fileName,
                                                       std::string& error) {
    // Nothing reaches the engine's log from here; the caller learns the reason through `error` and
    // has to report it.
    engine::LogSink quiet(8);
    quiet.SetEcho(false);
    return ParseLevel(text, fileName, quiet, &error);
}

std::optional<LevelConfig> LevelLoader::ParseLevelConfig(const std::string& text,
                                                         const std::string& fileName) {
    return ParseLevel(text, fileName, engine::Engine::Get().log(), nullptr);
}

std::optional<LevelConfig> LevelLoader::LoadLevelConfig(int levelID) {
    const std::string path = StringFormat("Level/{0}", levelID);
    auto& eng = engine::Engine::Get();
    auto text = eng.resources().LoadText(path);
    if (!text) return std::nullopt;
    std::string error;
    auto config = ParseLevelFile(*text, path + ".json", error);
    if (!config) eng.log().Write(engine::LogType::Error, error);
    return config;
}

void LevelLoader::LoadLevel(int levelID) {
    auto config = LoadLevelConfig(FixLevelID(levelID));
    // A level that cannot be read leaves the current battle's objects in place, because clearing
    // happens only in the overload below.
    if (!config) return;
    LoadLevel(*config);
}

void LevelLoader::LoadLevel(const LevelConfig& config) {
    ClearLevelObjs();
    auto& actors = App::Instance().GetSystem<ActorSystem>();
    // Actors are created from copies, so the config's own entries are not handed to the battle.
    for (auto& data : config.levelActorDatas) actors.CreateActor(actorRoot, data->Copy());
    // Troops are made before the battle runs rather than the first time a wave needs
    // them; a building keeps its kind of troop when it changes hands.
    std::set<ActorType> senders;
    for (auto& data : config.levelActorDatas) {
        if (data->HasPoint()) senders.insert(data->actorType);
    }
    for (ActorType type : senders)
        actors.PrewarmChilds(actorRoot, type, TroopsToPool(config, type));
    if (GameEffectManager::IsInited()) {
        GameEffectManager::Instance()->ReserveTroopEffects(
            TroopEventsIn(config, GameEffectManager::ChildHitSeconds),
            TroopEventsIn(config, GameEffectManager::LevelUpSeconds));
    }
}

double LevelLoader::TroopEventsPerSecond(const ActorData& actor) {
    if (!actor.HasPoint()) return 0;
    const float interval = ActorConfig::Instance().ShortestCreateChildTime(actor.actorType);
    // An upper bound: all slots in use at the shortest interval. An interval of 2 s gives half of
    // MaxPointCount per second; zero or less gives 0 instead of dividing by it.
    return interval > 0 ? ActorData::MaxPointCount / static_cast<double>(interval) : 0;
}

std::size_t LevelLoader::EventsIn(double perSecond, float seconds) {
    // Rounds up, so 2.5 events per second over 0.5 s reserve 2 places. The cap comes before the
    // cast, as a double too large for size_t has no defined conversion.
    return static_cast<std::size_t>(std::ceil(std::min(perSecond * seconds, 1e5)));
}

std::size_t LevelLoader::TroopEventsIn(const LevelConfig& config, float seconds) {
    double perSecond = 0;
    // Rates are summed before rounding: three buildings with 0.4 events each in the period need 2
    // places, not 3.
    for (auto& a : config.levelActorDatas) perSecond += TroopEventsPerSecond(*a);
    return EventsIn(perSecond, seconds);
}

std::size_t LevelLoader::TroopsToPool(const LevelConfig& config, ActorType type) {
    std::size_t senders = 0;
    float longest = 0;
    for (auto& a : config.levelActorDatas) {
        if (a->HasPoint() && a->actorType == type) ++senders;
        if (a->IsBarrier()) continue;
        // Measures all pairs of non-barrier actors, whatever their type, so the longest possible
        // line is covered and not just those in use at the start.
        for (auto& b : config.levelActorDatas) {
            if (!b->IsBarrier())
                longest = std::max(longest, engine::Vec3::Distance(a->actorPos, b->actorPos));
        }
    }
    const std::size_t least = senders * TroopsPerSender;
    const float interval = ActorConfig::Instance().ShortestCreateChildTime(type);
    // Without senders this returns 0. An interval that is not positive would make the division
    // below meaningless, so the minimum stands.
    if (senders == 0 || !(interval > 0)) return least;
    // Waves of one line under way at once; whole waves, and one more leaving as the
    // first arrives.
    const double waves = std::ceil(longest / ActorChildData{}.moveSpeed / interval) + 1;
    // For a distance of 10, a speed of 2 and an interval of 2 s, 2.5 waves round up to 3, plus 1
    // makes 4. The pool then holds 4 troops for each slot of each sender. The cap on waves keeps
    // the cast in range.
    const std::size_t most = senders * static_cast<std::size_t>(ActorData::MaxPointCount) *
                             static_cast<std::size_t>(std::min(waves, 1e4));
    return std::max(least, most);
}

// Runs at the start of each build, so a restart does not mix the previous battle's actors and
// lines with the new ones.
void LevelLoader::ClearLevelObjs() {
    App::Instance().GetSystem<ActorSystem>().RecoverAllObj();
    App::Instance().GetSystem<LineSystem>().BreakAllLines();
}
