/*
 * Builds levels as plain data and runs them in the game's own scene on a fake clock. The layout
 * functions return actor specs and lines that name actors by id; Play turns the specs into JSON,
 * puts that in place of the level 1 resource, loads the scene, steps one frame so that the actors
 * exist, and only then lays the lines. The clock is moved in Step alone, so frames and not real
 * time decide how far a battle gets. The application root and the statics are process-wide, so one
 * scenario must be gone before the next is built.
 */
#include "BattleScenario.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "BuildInfo.h"
#include "app/App.h"
#include "battle/ActorSystem.h"
#include "battle/GameFightActor.h"
#include "battle/GameManager.h"
#include "battle/LevelSystem.h"
#include "battle/LineSystem.h"
#include "engine/Engine.h"
#include "framework/StaticReset.h"
#include "scenes/GameScenes.h"

namespace bench {

namespace {

constexpr auto Camp = ActorType::Building_Camp;
constexpr auto Tank = ActorType::Building_Tank;
constexpr auto Tower = ActorType::Building_Tower;
constexpr auto Tree = ActorType::Barrier_Tree_One;
constexpr auto Player = ActorGroupType::Player;
constexpr auto AiA = ActorGroupType::AI_A;
constexpr auto AiB = ActorGroupType::AI_B;
constexpr auto Neutral = ActorGroupType::None;
constexpr float Never = 1e6f;  // a computer building whose tree never wakes

// A small fixed generator, so generated levels are the same on every run.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : _s(seed) {}
    float Next() {
        // Unsigned arithmetic wraps at 32 bits, which is the generator's modulus. The low byte is
        // dropped because low bits of such generators repeat soonest; the 24 bits left fit a float
        // exactly, so the result is at least 0 and stays below 1.
        _s = _s * 1664525u + 1013904223u;
        return static_cast<float>(_s >> 8) / static_cast<float>(1u << 24);
    }

private:
    std::uint32_t _s;
};

// One field of the steady flow, centred on (cx, cy), its length stretched by
// `stretch`: six player and six computer camps face each other on head-on lines
// and each supplies the two full receivers of its own side across the field.
void AddFlowField(BattleLayout& out, int& id, float cx, float cy, float stretch) {
    // Appends one actor relative to the field's centre and returns its id. The id counter belongs
    // to the caller, so ids run on from field to field: each field takes 28 (20 buildings and 8
    // trees), the first 1 to 28, the second 29 to 56.
    auto at = [&](int type, ActorGroupType owner, int level, float x, float y, float wait = 0) {
        const int actorID = id++;
        out.actors.push_back(
            {actorID, static_cast<ActorType>(type), owner, level, cx + x, cy + y, 64, wait});
        return actorID;
    };
    const int camp = static_cast<int>(Camp);
    const int playerReceivers[] = {at(camp, Player, 64, -6.2f, 6.6f * stretch),
                                   at(camp, Player, 64, 6.2f, 6.6f * stretch)};
    // Level 64 equals levelMax, so the receivers start full. Those of the computer also get the
    // endless wait, which keeps them from acting on their own.
    const int aiReceivers[] = {at(camp, AiA, 64, -6.2f, -6.6f * stretch, Never),
                               at(camp, AiA, 64, 6.2f, -6.6f * stretch, Never)};
    at(static_cast<int>(Tower), AiA, 5, -1.9f, 0.f);
    at(static_cast<int>(Tower), Player, 5, 1.9f, 0.f);
    at(camp, AiA, 5, 0.f, -1.2f);  // boxed in by the ring of trees below
    at(static_cast<int>(Tank), Neutral, 20, 0.f, 2.4f);
    for (int i = 0; i < 8; ++i) {
        // Eight trees at steps of 45 degrees, 0.45 from the camp: i = 0 stands at (0.45, -1.2) and
        // i = 2 at (0, -0.75), leaving about 0.34 between neighbouring centres.
        const float a = static_cast<float>(i) * 3.14159265f / 4.f;
        at(static_cast<int>(Tree), Neutral, 0, 0.45f * std::cos(a), -1.2f + 0.45f * std::sin(a));
    }
    for (int c = 0; c < 6; ++c) {
        const float x = -4.5f + 1.8f * static_cast<float>(c);
        const int p = at(camp, Player, 60, x, -7.6f * stretch);
        // Both camps share x, so the lines between them run straight up and down the field. The
        // receivers of each side stand at the other side's end, which makes the supply lines cross
        // the whole field too.
        const int e = at(camp, AiA, 60, x, 7.6f * stretch);
        out.lines.push_back({p, e});
        out.lines.push_back({e, p});
        for (int k = 0; k < 2; ++k) {
            out.lines.push_back({p, playerReceivers[k]});
            // The computer's receivers are taken in reverse order, so its lines are the player's
            // turned by half a circle. With the head-on pair that makes six lines per column and
            // 36 per field.
            out.lines.push_back({e, aiReceivers[1 - k]});
        }
    }
}

}  // namespace

std::string LevelJson(int levelID, const std::vector<ActorSpec>& actors) {
    // Made an array explicitly, as a default json value is null: with no actors the level still
    // gets an empty list.
    nlohmann::json list = nlohmann::json::array();
    for (auto& a : actors) {
        list.push_back({{"actorID", a.id},
                        {"actorType", static_cast<int>(a.type)},
                        {"actorGroupType", static_cast<int>(a.owner)},
                        {"actorAIType", 0},
                        {"level", a.level},
                        {"beginWaitTime", a.beginWaitTime},
                        {"actorPos", {a.x, a.y, 0}},
                        {"levelMax", a.levelMax}});
    }
    return nlohmann::json{{"levelID", levelID}, {"levelActorDatas", list}}.dump();
}

BattleLayout TypicalBattle() {
    BattleLayout out;
    int id = 1;
    AddFlowField(out, id, 0, 0, 1);
    return out;
}

BattleLayout StressBattle() {
    return StressBattle(5, 5);
}

BattleLayout StressBattle(int columns, int rows, float stretch) {
    BattleLayout out;
    int id = 1;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // Fields are 12.4 wide, so a step of 14 leaves 1.6 between columns. At a stretch of
            // 2.9 a field is about 44.1 long and the row step 50.4. The integer halves centre an
            // odd grid on the origin (5 columns: -28 to 28), while an even one sits off centre (4
            // columns: -28 to 14).
            AddFlowField(out, id, 14.f * static_cast<float>(column - columns / 2),
                         (16.f * stretch + 4.f) * static_cast<float>(row - rows / 2), stretch);
        }
    }
    return out;
}

std::vector<ActorSpec> PlayableLevel() {
    // The values follow ActorSpec's order: id, type, owner, level, x, y, levelMax, beginWaitTime.
    // Computer buildings wait 2 or 3 seconds before they begin, and barriers have both level and
    // levelMax 0.
    return {
        {1, Camp, Player, 20, -4.5f, -6.5f},
        {2, Camp, Player, 15, -1.5f, -6.5f},
        {3, Tank, Player, 10, -3.f, -4.5f},
        {4, Camp, AiA, 20, -4.5f, 6.5f, 64, 2.f},
        {5, Camp, AiA, 15, -1.5f, 6.5f, 64, 2.f},
        {6, Tank, AiA, 10, -3.f, 4.5f, 64, 2.f},
        {7, Camp, AiB, 14, 4.5f, 1.f, 64, 3.f},
        {8, Camp, AiB, 8, 5.f, 3.5f, 64, 3.f},
        {9, Camp, Neutral, 10, 0.f, 0.f},
        {10, Camp, Neutral, 8, -4.5f, 0.f},
        {11, Camp, Neutral, 6, 2.5f, -3.f},
        {12, Camp, Neutral, 6, 2.5f, 4.f},
        {13, Camp, Neutral, 5, 0.f, -3.2f},
        {14, Camp, Neutral, 5, 0.f, 3.2f},
        {15, Tank, Neutral, 12, 4.5f, -5.5f},
        {16, Tank, Neutral, 9, 1.5f, 6.8f},
        {17, Camp, Neutral, 4, -2.f, -1.5f},
        {18, Camp, Neutral, 4, -2.f, 1.8f},
        {19, Tower, Neutral, 5, 2.2f, 0.5f},
        {20, Tower, Neutral, 5, -4.8f, 3.f},
        {21, Tree, Neutral, 0, 1.f, -1.6f, 0},
        {22, ActorType::Barrier_Tree_Two, Neutral, 0, 1.2f, 1.8f, 0},
        {23, ActorType::Barrier_Wood, Neutral, 0, -3.3f, 0.f, 0},
        {24, ActorType::Barrier_Stone, Neutral, 0, 3.6f, -1.2f, 0},
        {25, Tree, Neutral, 0, -1.f, -5.f, 0},
        {26, ActorType::Barrier_Wood, Neutral, 0, -1.2f, 4.6f, 0},
    };
}

// `buildings` must be at least 1, since zero gives zero columns and a division by zero below. The
// count also seeds the generator, so each size has its own fixed level, and adding or reordering a
// draw changes everything generated after it.
std::vector<ActorSpec> QueryLevel(int buildings) {
    std::vector<ActorSpec> out;
    Lcg rnd(static_cast<std::uint32_t>(buildings) * 7919u + 17u);
    // A grid somewhat taller than wide: 20 buildings give ceil(sqrt(15)) = 4 columns and 5 rows,
    // and the middle index 2 * 4 + 2 = 10.
    const int columns =
        static_cast<int>(std::ceil(std::sqrt(static_cast<double>(buildings) * 0.75)));
    const int rows = (buildings + columns - 1) / columns;
    const float spacing = 1.4f;
    const float x0 = -spacing * static_cast<float>(columns - 1) / 2.f;
    const float y0 = -spacing * static_cast<float>(rows - 1) / 2.f;
    // The computer camp under test takes the cell nearest the middle.
    const int middle = (rows / 2) * columns + columns / 2;
    // Id 1 is kept for the camp under test; the other buildings and then the barriers count on
    // from 2.
    int id = 2;
    for (int i = 0; i < buildings; ++i) {
        // The jitter is at most 0.25 each way, so grid neighbours 1.4 apart keep at least 0.9
        // between their centres.
        const float x = x0 + spacing * static_cast<float>(i % columns) + (rnd.Next() - 0.5f) * 0.5f;
        const float y = y0 + spacing * static_cast<float>(i / columns) + (rnd.Next() - 0.5f) * 0.5f;
        if (i == middle) {
            out.push_back({1, Camp, AiA, 12, x, y});
            continue;
        }
        const float pick = rnd.Next();
        // Shares of 30% player, 30% first computer, 15% second computer and 25% neutral: a pick of
        // 0.7 falls to AiB.
        const ActorGroupType owner = pick < 0.3f    ? Player
                                     : pick < 0.6f  ? AiA
                                     : pick < 0.75f ? AiB
                                                    : Neutral;
        const float kind = rnd.Next();
        const ActorType type = kind < 0.85f ? Camp : kind < 0.95f ? Tank : Tower;
        // Levels run from 5 to 34. The wait of Never holds these buildings back, while actor 1
        // keeps the default wait of 0.
        out.push_back(
            {id++, type, owner, 5 + static_cast<int>(rnd.Next() * 30.f), x, y, 64, Never});
    }
    const ActorType barriers[] = {Tree, ActorType::Barrier_Tree_Two, ActorType::Barrier_Wood,
                                  ActorType::Barrier_Stone};
    for (int i = 0; i < buildings / 3; ++i) {
        // Between the grid points, where the paths run.
        const int cx = static_cast<int>(rnd.Next() * static_cast<float>(columns - 1));
        const int cy = static_cast<int>(rnd.Next() * static_cast<float>(rows - 1));
        const ActorType type = barriers[static_cast<int>(rnd.Next() * 4.f) % 4];
        out.push_back({id++, type, Neutral, 0, x0 + spacing * (static_cast<float>(cx) + 0.5f),
                       y0 + spacing * (static_cast<float>(cy) + 0.5f), 0});
    }
    return out;
}

BattleScenario::BattleScenario() {
    Tessel::StaticReset::ResetAll();
    auto clock = std::make_unique<engine::FakeClock>();
    // Taken before the move below: the engine owns the clock from then on, and _clock stays valid
    // only as long as the engine does.
    _clock = clock.get();
    engine::EngineConfig cfg;
    cfg.clock = std::move(clock);
    cfg.echoLog = false;
    cfg.dataRoots.push_back(LINEHOLDS_SOURCE_ASSETS);
    _engine = std::make_unique<engine::Engine>(std::move(cfg));
    RegisterGameContent(_engine->world());
    App::Instance();
}

BattleScenario::~BattleScenario() {
    _engine->Shutdown();
    // The statics are cleared after the shutdown but while the engine object still exists; the
    // engine is freed last.
    Tessel::StaticReset::ResetAll();
    _engine.reset();
}

void BattleScenario::Play(const BattleLayout& layout) {
    _engine->resources().SetOverride("Level/1", LevelJson(1, layout.actors));
    App::Instance().GetSystem<LevelSystem>().LevelID().SetValue(1);
    _engine->world().LoadSceneNow("Game");
    Step();  // the game manager starts: level 1 loads and starts at once
    auto& lines = App::Instance().GetSystem<LineSystem>();
    for (auto [from, to] : layout.lines)
        lines.AddLine(std::make_shared<LineModel>(Actor(from), Actor(to)));
}

GameFightActor* BattleScenario::Actor(int id) const {
    // Null when the id is unknown or the actor is of another class.
    return dynamic_cast<GameFightActor*>(
        App::Instance().GetSystem<ActorSystem>().FindActorByID(id));
}

void BattleScenario::Step() {
    _clock->Advance(1.0 / 60.0);
    _engine->Tick();
}

void BattleScenario::RunUntilTroops(std::size_t troops, double maxSeconds) {
    // Counts game time, cut to whole frames: 2.5 seconds allow 150 steps. Enough troops at the
    // start means no step at all.
    const int frames = static_cast<int>(maxSeconds * 60.0);
    for (int i = 0; i < frames && Troops() < troops; ++i) Step();
}

std::size_t BattleScenario::Troops() const {
    return App::Instance().GetSystem<ActorSystem>().NowLevelActorChilds().size();
}

bool BattleScenario::Playing() const {
    // IsInited comes first so that Instance is not asked for a manager before there is one.
    return GameManager::IsInited() && GameManager::Instance()->NowGameState() == GameState::Play;
}

}  // namespace bench
