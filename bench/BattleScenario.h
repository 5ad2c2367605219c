#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/ActorTypes.h"

namespace engine {
class Engine;
class FakeClock;
}  // namespace engine
class GameFightActor;

namespace bench {

// One actor of a generated level.
struct ActorSpec {
    int id;
    ActorType type;
    ActorGroupType owner;
    int level;
    float x, y;
    int levelMax = 64;
    float beginWaitTime = 0;
};

// A level and the lines laid by hand once the battle has started.
struct BattleLayout {
    std::vector<ActorSpec> actors;
    std::vector<std::pair<int, int>> lines;  // from actor id, to actor id
};

std::string LevelJson(int levelID, const std::vector<ActorSpec>& actors);

// About 20 buildings in a 12.4 x 15.2 field: six player and six computer camps
// facing each other on head-on lines (their troops meet and cancel in the middle),
// each also supplying two full receivers of its own side across the field, a tower
// per side striking troops on the way, a computer camp boxed in by trees that keeps
// searching for a target, and an idle neutral tank. Stays in a steady flow of about
// 300 troops for minutes.
BattleLayout TypicalBattle();
// 25 such fields, 2.9 times as long, in a 5 x 5 grid (70 x 250 map units): 500
// buildings and some 20,000 troops at about the typical field's density.
BattleLayout StressBattle();
// The same fields in a grid of `columns` x `rows`, `stretch` times as long as the
// typical one: some 835 troops a field at 2.9. (A level holds at most 1,000
// actors: 35 fields.)
BattleLayout StressBattle(int columns, int rows, float stretch = 2.9f);
// A playable level of 20 buildings for whole battles: the player and two computer
// opponents start in three corners, neutral camps, tanks and towers between them,
// barriers across some of the paths.
std::vector<ActorSpec> PlayableLevel();
// `buildings` fighting buildings of every owner on a jittered grid, with about one
// barrier for every three buildings; actor 1 is a computer camp near the middle.
std::vector<ActorSpec> QueryLevel(int buildings);

// The Game scene on the fake clock, for benchmarks: the engine, the game content
// and the application root, torn down again in the destructor.
class BattleScenario {
public:
    BattleScenario();
    ~BattleScenario();
    BattleScenario(const BattleScenario&) = delete;
    BattleScenario& operator=(const BattleScenario&) = delete;

    engine::Engine& Engine() { return *_engine; }
    // Loads the actors as level 1 (which starts at once) and lays the lines.
    void Play(const BattleLayout& layout);
    void Play(const std::vector<ActorSpec>& actors) { Play(BattleLayout{actors, {}}); }
    GameFightActor* Actor(int id) const;
    // One frame of 1/60 s.
    void Step();
    // Steps until `troops` are under way or `maxSeconds` have passed.
    void RunUntilTroops(std::size_t troops, double maxSeconds);
    std::size_t Troops() const;
    bool Playing() const;

private:
    std::unique_ptr<engine::Engine> _engine;
    engine::FakeClock* _clock = nullptr;
};

}  // namespace bench
