/*
 * Builds a random level from GenerateParams and writes it as JSON. Layout places things in a fixed
 * sequence: bases, neutral buildings, the opponents' extra towers and tanks, then walls. After the
 * bases, each spot is tested against what already stands, with up to 200 tries, and then given up,
 * so a level may hold fewer actors than asked for. The symmetry setting adds twins to neutral
 * buildings and walls. The random numbers come from one generator seeded by the caller, so adding,
 * dropping or reordering a draw changes the level a given seed yields.
 */
#include "tools/leveltool/LevelGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/Random.h"
#include "tools/leveltool/LevelCheck.h"

namespace {

// How far a building's drawing reaches from its centre (box, markers above, label below).
constexpr float BuildingHalfWidth = 0.5f, BuildingTop = 0.65f, BuildingBottom = 0.8f;
// Room between two buildings so that labels, boxes and troops stay readable.
constexpr float BuildingGapX = 1.15f, BuildingGapY = 1.55f;

struct Box {
    float left, right, bottom, top;
    bool Hits(const Box& o, float gap) const {
        return left < o.right + gap && o.left < right + gap && bottom < o.top + gap &&
               o.bottom < top + gap;
    }
};

struct BarrierKind {
    ActorType type;
    float rx, ry;  // the blocking cross of the barrier's template
};

const BarrierKind BarrierKinds[] = {
    {ActorType::Barrier_Tree_One, 0.25f, 0.25f},
    {ActorType::Barrier_Tree_Two_Shadow, 0.25f, 0.25f},
    {ActorType::Barrier_Tree_Three, 0.25f, 0.25f},
    {ActorType::Barrier_Stone, 0.25f, 0.25f},
    {ActorType::Barrier_Stone_Shadow, 0.25f, 0.25f},
    {ActorType::Barrier_Wood, 0.4f, 0.15f},
};

float Round2(float v) {
    return std::round(v * 100.f) / 100.f;
}

class Layout {
public:
    explicit Layout(const GenerateParams& p) : _p(p), _rng(p.seed) {
        const Battlefield field = Battlefield::Visible();
        // Limits for a building's centre: 0.70 in from the sides (0.15 margin, 0.5 half width,
        // 0.05 spare), 0.85 from the top and 1.00 from the bottom, where the label needs more
        // room.
        _maxX = field.halfWidth - ScreenMargin - BuildingHalfWidth - 0.05f;
        _maxY = field.halfHeight - ScreenMargin - BuildingTop - 0.05f;
        _minY = -(field.halfHeight - ScreenMargin - BuildingBottom - 0.05f);
    }

    GeneratedLevel Build() {
        GeneratedLevel level;
        level.levelID = _p.levelID;
        PlaceBases();
        // The step is the number PlaceBuilding returns: 2 for a pair, 1 for a single one and also
        // 1 when no room was found, so the loop ends on a full map. The power is drawn once per
        // call, so both twins share it.
        for (int i = 0; i < _p.neutrals;)
            i += PlaceBuilding(ActorType::Building_Camp, ActorGroupType::None, NeutralPower(),
                               -2.6f, 2.9f);
        for (int i = 0; i < _p.tanks;)
            i += PlaceBuilding(ActorType::Building_Tank, ActorGroupType::None, NeutralPower(),
                               -2.0f, 2.6f);
        for (int i = 0; i < _p.towers;)
            i += PlaceBuilding(ActorType::Building_Tower, ActorGroupType::None, TowerPower(), -1.6f,
                               2.2f);
        for (int i = 0; i < _p.enemyTowers; ++i) {
            // Owners are dealt in turn starting at 2: with two opponents, i = 0, 1, 2 gives 2, 3,
            // 2. The max avoids a division by zero when there are no opponents; the tower is then
            // unowned.
            const auto owner = static_cast<ActorGroupType>(2 + i % std::max(1, _p.opponents));
            PlaceNear(ActorType::Building_Tower, _p.opponents > 0 ? owner : ActorGroupType::None,
                      TowerPower(), _bases[owner]);
        }
        for (int i = 0; i < _p.enemyTanks; ++i) {
            const auto owner = static_cast<ActorGroupType>(2 + i % std::max(1, _p.opponents));
            PlaceNear(ActorType::Building_Tank, _p.opponents > 0 ? owner : ActorGroupType::None,
                      _p.opponentPower, _bases[owner]);
        }
        for (int i = 0; i < _p.walls; ++i) PlaceWall();
        int id = 0;
        // Ids follow the order of placement and start at 1, as the checker refuses 0. Rounding
        // waits until here, after the spacing tests.
        for (auto& a : _actors) {
            a.actorID = ++id;
            a.pos = {Round2(a.pos.x), Round2(a.pos.y)};
            level.actors.push_back(a);
        }
        return level;
    }

private:
    int NeutralPower() { return _rng.Range(_p.neutralPowerMin, _p.neutralPowerMax + 1); }
    int TowerPower() { return _rng.Range(_p.towerPowerMin, _p.towerPowerMax + 1); }

    static Box BuildingBox(engine::Vec2 p) {
        return {p.x - BuildingHalfWidth, p.x + BuildingHalfWidth, p.y - BuildingBottom,
                p.y + BuildingTop};
    }
    bool Free(engine::Vec2 p, bool building, float rx = 0, float ry = 0) const {
        if (p.x < -_maxX - (building ? 0 : 0.1f) || p.x > _maxX + (building ? 0 : 0.1f) ||
            p.y < _minY || p.y > _maxY)
            return false;
        const Box mine = building ? BuildingBox(p) : Box{p.x - rx, p.x + rx, p.y - ry, p.y + ry};
        for (const auto& a : _actors) {
            const bool otherBuilding = !IsBarrierType(a.type);
            if (building && otherBuilding) {
                // Centres must be 1.15 apart in x or 1.55 in y. Drawings are 1.0 wide and 1.45
                // high, so at least 0.15 or 0.10 stays free between them.
                if (std::fabs(a.pos.x - p.x) < BuildingGapX &&
                    std::fabs(a.pos.y - p.y) < BuildingGapY)
                    return false;
                continue;
            }
            // The address difference gives the actor's index, which finds its box in the parallel
            // _barrierBoxes.
            const Box other = otherBuilding
                                  ? BuildingBox(a.pos)
                                  : _barrierBoxes[static_cast<std::size_t>(&a - _actors.data())];
            if (mine.Hits(other, 0.06f)) return false;
        }
        return true;
    }
    // The spots a placement at p takes under the symmetry: p itself, and its twin.
    std::vector<engine::Vec2> Twins(engine::Vec2 p) const {
        switch (_p.symmetry) {
            case LevelSymmetry::Mirror:
                // Near the axis a pair would crowd itself, so a single spot on x = 0 replaces it.
                // From 0.6 outwards, twins are at least 1.2 apart, more than BuildingGapX.
                if (std::fabs(p.x) < 0.6f) return {{0, p.y}};
                return {p, {-p.x, p.y}};
            case LevelSymmetry::Point:
                if (std::fabs(p.x) < 0.3f && std::fabs(p.y) < 0.3f) return {{0, 0}};
                return {p, {-p.x, -p.y}};
            case LevelSymmetry::None:
                break;
        }
        return {p};
    }
    void Add(ActorType type, ActorGroupType owner, int level, engine::Vec2 p, Box barrierBox = {}) {
        GeneratedActor a;
        a.type = type;
        a.owner = owner;
        a.level = level;
        a.pos = p;
        if (static_cast<int>(owner) >= 2) a.beginWaitTime = _p.aiWait;
        // Both vectors grow together here and nowhere else; Free relies on equal indices.
        _actors.push_back(a);
        _barrierBoxes.push_back(barrierBox);
    }
    // Places one building, or a symmetric pair; returns how many it placed (0 on no room).
    int PlaceBuilding(ActorType type, ActorGroupType owner, int level, float yMin, float yMax) {
        for (int attempt = 0; attempt < 200; ++attempt) {
            // Braces evaluate the two draws from left to right, which keeps x and y from swapping
            // between compilers.
            const engine::Vec2 p{_rng.Range(-_maxX, _maxX),
                                 _rng.Range(std::max(yMin, _minY), std::min(yMax, _maxY))};
            auto spots = Twins(p);
            if (spots.size() == 2 && !Free(spots[1], true)) continue;
            if (!Free(spots[0], true)) continue;
            // Free cannot compare the twins with each other, since neither is placed yet. Under
            // Point, (0.4, 0.5) and (-0.4, -0.5) are 0.8 and 1.0 apart and get refused here.
            if (spots.size() == 2 && std::fabs(spots[0].x - spots[1].x) < BuildingGapX &&
                std::fabs(spots[0].y - spots[1].y) < BuildingGapY)
                continue;
            for (auto s : spots) Add(type, owner, level, s);
            return static_cast<int>(spots.size());
        }
        return 1;  // no room left: give up on this one rather than loop
    }
    // Tries spots up to 1.6 to either side of centre and from 2.0 below to 0.4 above it, without a
    // twin. After 200 misses it returns having placed nothing.
    void PlaceNear(ActorType type, ActorGroupType owner, int level, engine::Vec2 centre) {
        for (int attempt = 0; attempt < 200; ++attempt) {
            const engine::Vec2 p{centre.x + _rng.Range(-1.6f, 1.6f),
                                 centre.y + _rng.Range(-2.0f, 0.4f)};
            if (Free(p, true)) {
                Add(type, owner, level, p);
                return;
            }
        }
    }
    void PlaceBases() {
        const float bottom = _minY + 0.3f, top = _maxY - 0.3f;
        std::vector<engine::Vec2> players;
        for (int i = 0; i < _p.playerBuildings; ++i) {
            // Centres the row on x = 0: two buildings get -0.65 and 0.65, three get -1.3, 0 and
            // 1.3, before the jitter.
            const float spread = 1.3f * static_cast<float>(i - (_p.playerBuildings - 1) / 2.f);
            players.push_back({spread + _rng.Range(-0.15f, 0.15f),
                               bottom + _rng.Range(0.f, 0.4f) + (i % 2) * 0.2f});
        }
        std::vector<engine::Vec2> opponents;
        if (_p.symmetry == LevelSymmetry::Point && _p.opponents >= 1) {
            // The first opponent faces the first player building through the origin. It takes the
            // place of slot 0, as the loop below starts at opponents.size(). This needs at least
            // one player building.
            opponents.push_back({-players[0].x, -players[0].y});
        }
        const std::vector<std::vector<engine::Vec2>> slots = {
            {},
            {{0, top}},
            {{-1.5f, top}, {1.5f, top}},
            {{-1.65f, top - 0.2f}, {1.65f, top - 0.2f}, {0, top}}};
        const auto& mine = slots[static_cast<std::size_t>(std::clamp(_p.opponents, 0, 3))];
        for (std::size_t i = opponents.size(); i < mine.size(); ++i) {
            const float jitter =
                _p.symmetry == LevelSymmetry::Mirror ? 0.f : _rng.Range(-0.25f, 0.25f);
            opponents.push_back({mine[i].x + jitter, mine[i].y - _rng.Range(0.f, 0.3f)});
        }
        for (auto p : players)
            Add(ActorType::Building_Camp, ActorGroupType::Player, _p.playerPower, p);
        for (std::size_t i = 0; i < opponents.size(); ++i) {
            const auto owner = static_cast<ActorGroupType>(2 + static_cast<int>(i));
            _bases[owner] = opponents[i];
            Add(ActorType::Building_Camp, owner, _p.opponentPower, opponents[i]);
            for (int k = 1; k < _p.opponentBuildings; ++k)
                PlaceNear(ActorType::Building_Camp, owner, _p.opponentPower, opponents[i]);
        }
    }
    void PlaceWall() {
        for (int attempt = 0; attempt < 200; ++attempt) {
            const BarrierKind kind =
                BarrierKinds[_rng.Range(0, static_cast<int>(std::size(BarrierKinds)))];
            const bool horizontal = kind.type == ActorType::Barrier_Wood || _rng.Value() < 0.75f;
            const int pieces = _rng.Range(_p.wallMin, _p.wallMax + 1);
            // Pieces are set 0.04 closer than their size so that no seam opens: 0.46 for a 0.25
            // radius, 0.76 for wood. That overlap stays below the checker's tolerance of 0.05.
            const float step = horizontal ? 2 * kind.rx - 0.04f : 2 * kind.ry - 0.04f;
            const engine::Vec2 start{_rng.Range(-_maxX, _maxX), _rng.Range(-2.4f, 2.6f)};
            std::vector<engine::Vec2> pts;
            for (int k = 0; k < pieces; ++k) {
                pts.push_back(horizontal
                                  ? engine::Vec2{start.x + step * static_cast<float>(k), start.y}
                                  : engine::Vec2{start.x, start.y + step * static_cast<float>(k)});
            }
            std::vector<engine::Vec2> all;
            for (auto p : pts) {
                for (auto t : Twins(p)) all.push_back(t);
            }
            bool ok = true;
            for (std::size_t i = 0; i < all.size() && ok; ++i) {
                ok = Free(all[i], false, kind.rx, kind.ry);
                // Neighbours are a full step apart and pass. The test catches pieces that Twins
                // folded onto the axis: under Mirror, x = -0.2 and 0.26 both become 0, at distance
                // 0, and the whole wall is tried again elsewhere.
                for (std::size_t k = 0; k < i && ok; ++k)
                    ok = engine::Vec2::Distance(all[i], all[k]) > step * 0.9f;
            }
            if (!ok) continue;
            for (auto p : all)
                Add(kind.type, ActorGroupType::None, 0, p,
                    {p.x - kind.rx, p.x + kind.rx, p.y - kind.ry, p.y + kind.ry});
            return;
        }
    }

    const GenerateParams& _p;
    engine::Random _rng;
    float _maxX = 0, _maxY = 0, _minY = 0;
    std::vector<GeneratedActor> _actors;
    std::vector<Box> _barrierBoxes;  // parallel to _actors; used for barriers only
    std::map<ActorGroupType, engine::Vec2> _bases;
};

std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    std::string s = buf;
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

}  // namespace

std::string GeneratedLevel::ToJson() const {
    std::string out =
        "{\n \"levelID\": " + std::to_string(levelID) + ",\n \"levelActorDatas\": [\n";
    for (std::size_t i = 0; i < actors.size(); ++i) {
        const auto& a = actors[i];
        out += "  {\"actorID\": " + std::to_string(a.actorID) +
               ", \"actorType\": " + std::to_string(static_cast<int>(a.type)) +
               ", \"actorGroupType\": " + std::to_string(static_cast<int>(a.owner)) +
               ", \"actorAIType\": 0, \"level\": " + std::to_string(a.level) +
               ", \"beginWaitTime\": " + Num(a.beginWaitTime) + ", \"actorPos\": [" + Num(a.pos.x) +
               ", " + Num(a.pos.y) + ", 0], \"levelMax\": " + std::to_string(a.levelMax) + "}";
        out += i + 1 < actors.size() ? ",\n" : "\n";
    }
    return out + " ]\n}\n";
}

GeneratedLevel GenerateLayout(const GenerateParams& params) {
    return Layout(params).Build();
}

// Accepts the exact lower-case words only; on false, out keeps its old value.
bool ParseSymmetry(const std::string& text, LevelSymmetry& out) {
    if (text == "none") {
        out = LevelSymmetry::None;
    } else if (text == "mirror") {
        out = LevelSymmetry::Mirror;
    } else if (text == "point") {
        out = LevelSymmetry::Point;
    } else {
        return false;
    }
    return true;
}
