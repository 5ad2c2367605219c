#include "main/PlayerBot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>

#include "app/App.h"
#include "battle/ActorChild.h"
#include "battle/ActorConfig.h"
#include "battle/ActorSystem.h"
#include "battle/GameActorPointerHandler.h"
#include "battle/GameFightActor.h"
#include "battle/LineHelper.h"
#include "battle/LineSystem.h"
#include "engine/Collider2D.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Gestures.h"
#include "engine/Physics2D.h"

namespace {

constexpr double Never = std::numeric_limits<double>::infinity();
constexpr double TroopSpeed = 1.8;    // map units per second
constexpr double Lookahead = 2.5;     // seconds a defender looks ahead
constexpr double MinCutAge = 1.5;     // a line stands this long before the bot reconsiders it
constexpr double HopelessCutAge = 8;  // an attack that gains nothing is given this long
constexpr double SafeOutlook =
    10;  // a threatened building this strong needs no more reinforcements

engine::Vec2 Pos(const GameActor* a) {
    return a->transform().Position().xy();
}

// One fighting building as the bot sees it during one decision.
struct Unit {
    GameFightActor* actor = nullptr;
    engine::Vec2 pos;
    ActorGroupType owner = ActorGroupType::None;
    ActorType type = ActorType::Building_Camp;
    int power = 0;
    bool playing = false;
    bool canSend = false;    // a camp or tank of the player that can take a line now
    double hostileRate = 0;  // attack per second arriving on standing lines of other owners
    double friendRate = 0;   // reinforcement per second from its own side
    double playerRate = 0;   // attack per second of the player's lines, when it is not the player's
    double hostileInFlight = 0;
    double friendInFlight = 0;
    double playerInFlight = 0;
    bool Mine() const { return owner == ActorGroupType::Player; }
    bool Tower() const { return type == ActorType::Building_Tower; }
    bool Idle() const { return actor->relatedLines.empty(); }
};

double Attack(ActorType type) {
    const auto* b = ActorConfig::Instance().GetActorBuildingData(type);
    return b ? b->childAttack : 1;
}

double Interval(ActorType type, int power, ActorGroupType owner, int lines) {
    const float t = ActorConfig::Instance().GetCreateChildTime(type, power, owner, lines);
    return t > 0 ? t : 1.0;
}

// Attack per second one line of this building carries when it sends `lines` lines.
double LineRate(const Unit& u, int lines) {
    if (u.owner == ActorGroupType::None || u.Tower()) return 0;
    return Attack(u.type) / Interval(u.type, u.power, u.owner, std::max(lines, 1));
}

double Growth(const Unit& u) {
    if (u.owner == ActorGroupType::None || u.Tower() || !u.Idle() || u.actor->ownActorData->IsMax())
        return 0;
    const float t = ActorConfig::Instance().GetLevelUpTime(u.type);
    return t > 0 ? 1.0 / t : 0;
}

float DistanceToSegment(engine::Vec2 p, engine::Vec2 a, engine::Vec2 b) {
    const engine::Vec2 ab = b - a;
    const float len2 = engine::Vec2::Dot(ab, ab);
    const float t = len2 > 1e-9f ? std::clamp(engine::Vec2::Dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
    return engine::Vec2::Distance(p, a + ab * t);
}

// What a stroke may not start on: the shapes of buildings' boxes and power labels
// (pressing one presses the building), taken once per decision since nothing moves
// during one. A point query of the physics tests every collider of the battle, and a
// cut tries up to five spots.
class PressableGround {
public:
    bool Empty(engine::Vec2 p) {
        if (!_taken) Take();
        for (const engine::Shape2D& s : _shapes) {
            if (s.Contains(p)) return false;
        }
        return std::fabs(p.x) + std::fabs(p.y) >
               1e-3f;  // a swipe from the exact origin does nothing
    }

private:
    void Take() {
        _taken = true;
        // Every collider a point query could find, wherever it is.
        constexpr float Everywhere = 1e18f;
        for (engine::Collider2D* c :
             engine::Engine::Get().physics().OverlapCircle({0, 0}, Everywhere)) {
            if (c->gameObject().GetComponent<GameActorPointerHandler>())
                _shapes.push_back(c->WorldShape());
        }
    }
    bool _taken = false;
    std::vector<engine::Shape2D> _shapes;
};

class Board {
public:
    explicit Board(LineBlockers& blockers)
        : _actors(App::Instance().GetSystem<ActorSystem>()),
          _lines(App::Instance().GetSystem<LineSystem>()),
          _blockers(blockers) {
        // The same actors LineSystem::CheckLineViable tests, their crosses worked out
        // once for the whole decision.
        _blockers.Take(_actors.NowLevelActors(), {0, 0, 0});
        for (GameActor* a : _actors.FindFightActors()) {
            auto* f = dynamic_cast<GameFightActor*>(a);
            if (!f || !f->ownActorData) continue;
            Unit u;
            u.actor = f;
            u.pos = Pos(f);
            u.owner = f->Owner();
            u.type = f->Type();
            u.power = f->ownActorData->level;
            u.playing = f->NowActorState() == ActorState::Playing;
            u.canSend = u.Mine() && u.playing && !u.Tower();
            _index[f] = units.size();
            units.push_back(u);
        }
        for (const Unit& t : units) {
            if (t.Tower() && t.playing)
                _towers.push_back({&t, t.actor->ownActorData->GetTowerAttackRange(),
                                   1.0 / Interval(ActorType::Building_Tower, t.power, t.owner, 0),
                                   0});
        }
        // Standing lines: what they carry, less what towers on the way take from them.
        struct Flow {
            Unit* from;
            Unit* to;
            double rate;
        };
        std::vector<Flow> flows;
        for (const auto& l : _lines.AllLines()) {
            Unit* from = Find(l->beginGameActor);
            Unit* to = Find(l->endGameActor);
            if (!from || !to || !from->playing) continue;
            const double rate = LineRate(*from, static_cast<int>(from->actor->relatedLines.size()));
            flows.push_back({from, to, rate});
            for (Guard& g : _towers) {
                if (Crosses(g, *from, *to)) g.load += rate;
            }
        }
        for (const Flow& f : flows) {
            double arriving = f.rate;
            for (const Guard& g : _towers) {
                if (Crosses(g, *f.from, *f.to)) arriving -= f.rate * std::min(1.0, g.fire / g.load);
            }
            arriving = std::max(0.0, arriving);
            if (f.from->owner == f.to->owner) {
                f.to->friendRate += arriving;
            } else {
                f.to->hostileRate += arriving;
                if (f.from->Mine()) f.to->playerRate += arriving;
            }
        }
        for (ActorChild* c : _actors.NowLevelActorChilds()) {
            if (!c->lineModel || c->actorState != ActorState::Playing) continue;
            Unit* to = Find(c->lineModel->endGameActor);
            if (!to) continue;
            if (c->ChildData.groupType == to->owner) {
                to->friendInFlight += c->ChildData.addToOur;
            } else {
                to->hostileInFlight += c->ChildData.attack;
                if (c->ChildData.groupType == ActorGroupType::Player)
                    to->playerInFlight += c->ChildData.attack;
            }
        }
    }

    std::vector<Unit> units;

    Unit* Find(const GameActor* a) {
        auto it = _index.find(a);
        return it == _index.end() ? nullptr : &units[it->second];
    }
    const Unit* Find(const GameActor* a) const {
        auto it = _index.find(a);
        return it == _index.end() ? nullptr : &units[it->second];
    }

    // Asked of the same pairs again and again in one decision (each free slot tries
    // every target, and each target counts every helper): answered once per pair.
    bool Viable(const Unit& from, const Unit& to) const {
        const std::size_t n = units.size();
        if (_viable.size() != n * n) _viable.assign(n * n, Unknown);
        std::int8_t& known = _viable[static_cast<std::size_t>(&from - units.data()) * n +
                                     static_cast<std::size_t>(&to - units.data())];
        if (known == Unknown)
            known = _blockers.Viable(from.actor->transform().Position(),
                                     to.actor->transform().Position())
                        ? 1
                        : 0;
        return known == 1;
    }

    // Power the building is expected to keep over the next seconds.
    double Outlook(const Unit& u) const {
        return u.power + u.friendInFlight - u.hostileInFlight +
               Lookahead * (u.friendRate + Growth(u) - u.hostileRate);
    }
    bool InDanger(const Unit& u) const {
        return (u.hostileRate > 0 || u.hostileInFlight > 0) && Outlook(u) < 3;
    }

    // What a new line from `from` to `to` would deliver per second once towers took their share.
    double Arriving(const Unit& from, const Unit& to, int linesAfter) const {
        const double rate = LineRate(from, linesAfter);
        double lost = 0;
        for (const Guard& g : _towers) {
            if (Crosses(g, from, to))
                lost += std::min(g.fire, g.load + rate) - std::min(g.fire, g.load);
        }
        return std::max(0.0, rate - lost);
    }

    // Seconds until `to` would fall with one more line from `from`. A target that needs
    // more lines than this one still scores, behind anything that falls on its own, so
    // that a siege gets started; Never when even every free slot would not do.
    double CaptureTime(const Unit& from, const Unit& to) const {
        const double defence = Growth(to) + to.friendRate;
        const double need = std::max(0.0, to.power + 1 - to.playerInFlight);
        const double travel = engine::Vec2::Distance(from.pos, to.pos) / TroopSpeed;
        const double ours =
            to.playerRate +
            Arriving(from, to, static_cast<int>(from.actor->relatedLines.size()) + 1);
        const double net = ours - defence;
        // Lines of other sides into it keep coming after the capture; a prize that cannot be held
        // costs more.
        const double afterwards = to.hostileRate - to.playerRate + to.friendRate;
        const double holdPenalty = afterwards > ours ? HoldPenalty : 0;
        if (net > 0.02) return travel + need / net + holdPenalty;
        double potential = net;
        for (const Unit& other : units) {
            if (&other == &from || !other.canSend || other.actor->GetRemainCreateLineCount() <= 0 ||
                HasLine(other, to))
                continue;
            if (!Viable(other, to)) continue;
            potential +=
                Arriving(other, to, static_cast<int>(other.actor->relatedLines.size()) + 1);
        }
        if (potential <= 0.02) return Never;
        return SiegePenalty + travel + need / potential + holdPenalty;
    }

    // True when `from` is fed, directly or through other buildings, by `to`'s reinforcements.
    bool FeedsInto(const Unit& to, const Unit& from) const {
        std::vector<const Unit*> open{&to};
        std::vector<const Unit*> seen{&to};
        while (!open.empty()) {
            const Unit* u = open.back();
            open.pop_back();
            if (u == &from) return true;
            for (const auto& l : u->actor->relatedLines) {
                const Unit* next = Find(l->endGameActor);
                if (!next || next->owner != u->owner ||
                    std::find(seen.begin(), seen.end(), next) != seen.end())
                    continue;
                seen.push_back(next);
                open.push_back(next);
            }
        }
        return false;
    }

    static bool HasLine(const Unit& from, const Unit& to) {
        return from.actor->HasAttackTarget(to.actor);
    }

    LineSystem& lines() { return _lines; }

private:
    static constexpr double SiegePenalty = 40;
    static constexpr double HoldPenalty = 20;

    // A tower and the troops of other owners that pass through its range.
    struct Guard {
        const Unit* tower;
        float range;
        double fire;  // troops it can strike per second
        double load;  // troops per second passing by on standing lines
    };
    static bool Crosses(const Guard& g, const Unit& from, const Unit& to) {
        return from.owner != g.tower->owner &&
               DistanceToSegment(g.tower->pos, from.pos, to.pos) < g.range;
    }

    ActorSystem& _actors;
    LineSystem& _lines;
    LineBlockers& _blockers;
    static constexpr std::int8_t Unknown = -1;
    mutable std::vector<std::int8_t> _viable;  // by (from, to) place in units
    std::map<const GameActor*, std::size_t> _index;
    std::vector<Guard> _towers;
};

// A small seed-driven nudge, so that close calls go either way between seeds.
double Jitter() {
    return 1.0 + engine::Engine::Get().random().Range(-0.08f, 0.08f);
}

struct Choice {
    const Unit* from = nullptr;
    const Unit* to = nullptr;
    double score = Never;
    void Offer(const Unit& f, const Unit& t, double s) {
        if (s < score) {
            score = s;
            from = &f;
            to = &t;
        }
    }
};

bool AttacksPlayer(const Unit& u) {
    for (const auto& l : u.actor->relatedLines) {
        if (l->endGameActor && l->endGameActor->Owner() == ActorGroupType::Player) return true;
    }
    return false;
}

// Lines the building sends to its own side's buildings.
int Feeds(const Unit& u) {
    int n = 0;
    for (const auto& l : u.actor->relatedLines)
        n += l->endGameActor && l->endGameActor->Owner() == u.owner;
    return n;
}

// The attack a free slot of `from` would best be used for.
Choice BestAttack(const Board& board, const Unit& from) {
    Choice c;
    for (const Unit& to : board.units) {
        if (to.Mine() || Board::HasLine(from, to) || !board.Viable(from, to)) continue;
        double t = board.CaptureTime(from, to);
        if (t == Never) continue;
        if (to.owner != ActorGroupType::None)
            t *= 0.85;  // each building taken from an opponent also stops its attacks
        if (AttacksPlayer(to)) t *= 0.7;  // and one that attacks us is answered first
        t /= 1 + 0.75 * Feeds(to);  // a building that feeds others is a source worth cutting off
        c.Offer(from, to, t * Jitter());
    }
    return c;
}

// Reinforcing pays while the building can take more, or while it passes troops on to a fight.
bool WorthFeeding(const Board& board, const Unit& to) {
    if (!to.actor->ownActorData->IsMax()) return true;
    for (const auto& l : to.actor->relatedLines) {
        const Unit* next = board.Find(l->endGameActor);
        if (next && !next->Mine()) return true;
    }
    return false;
}

bool Swipe(engine::GestureQueue& gestures, PressableGround& ground, const LineModelPtr& line,
           const std::vector<LineModelPtr>& all) {
    const engine::Vec2 a = line->DrawnBegin().xy(), b = line->DrawnEnd().xy();
    const engine::Vec2 dir = (b - a).Normalized();
    const engine::Vec2 normal{-dir.y, dir.x};
    for (float f : {0.5f, 0.35f, 0.65f, 0.25f, 0.75f}) {
        const engine::Vec2 mid = engine::Vec2::Lerp(a, b, f);
        const engine::Vec2 s = mid - normal * 0.35f, e = mid + normal * 0.35f;
        if (!ground.Empty(s)) continue;
        // Cut this line only: skip spots where the stroke would cross another of ours.
        bool clean = true;
        engine::Vec3 hit;
        for (const auto& other : all) {
            if (other == line || !other->beginGameActor ||
                other->beginGameActor->Owner() != ActorGroupType::Player)
                continue;
            if (LineHelper::TryGetIntersectPoint({s.x, s.y, 0}, {e.x, e.y, 0}, other->DrawnBegin(),
                                                 other->DrawnEnd(), hit)) {
                clean = false;
                break;
            }
        }
        if (clean) {
            gestures.Swipe(s, e);
            return true;
        }
    }
    return false;
}

}  // namespace

namespace {
// Whether the seen line is this one: lines are made by make_shared alone, so the
// same control block means the same line. Unlike lock() this touches no counts,
// which matters as the bot compares every line with every seen one each frame.
bool SameLine(const std::weak_ptr<LineModel>& seen, const LineModelPtr& line) {
    if (!line) return seen.expired();  // as lock() == line would have it
    return !seen.owner_before(line) && !line.owner_before(seen);
}
}  // namespace

double PlayerBot::LineAge(const LineModelPtr& line) const {
    for (const auto& s : _seen) {
        if (SameLine(s.line, line)) return _now - s.since;
    }
    return 0;
}

void PlayerBot::Observe(double battleSeconds) {
    // A line not expired is alive, so its address may be read without locking it.
    const std::size_t before = _seen.size();
    std::erase_if(_seen, [](const Seen& s) { return s.line.expired() || s.at->IsBroken(); });
    // Every standing line was known after the last look: with the same lines and nothing
    // forgotten since, there is nothing new to see.
    auto& lines = App::Instance().GetSystem<LineSystem>();
    if (_seen.size() == before && _linesOf == &lines && lines.LinesChanged() == _linesAt) return;
    _linesOf = &lines;
    _linesAt = lines.LinesChanged();
    // Lines are seen in the order they stand in the list, and leave both in order, so the
    // next seen one is nearly always the line at hand; the whole search is the fallback.
    std::size_t next = 0;
    for (const auto& l : lines.AllLines()) {
        if (next < _seen.size() && SameLine(_seen[next].line, l)) {
            ++next;
            continue;
        }
        const bool known = std::any_of(_seen.begin(), _seen.end(),
                                       [&](const Seen& s) { return SameLine(s.line, l); });
        if (!known) _seen.push_back({l, l.get(), battleSeconds});
    }
}

void PlayerBot::Update(double battleSeconds, engine::GestureQueue& gestures) {
    _now = battleSeconds;
    if (_nextThink < 0)
        _nextThink = battleSeconds +
                     engine::Engine::Get().random().Range(0.f, static_cast<float>(ThinkInterval));
    Observe(battleSeconds);
    if (gestures.Busy() || battleSeconds < _nextThink) return;
    _nextThink = battleSeconds + ThinkInterval;

    Board board(_blockers);
    PressableGround ground;
    const auto& allLines = board.lines().AllLines();
    auto drag = [&](const Unit& from, const Unit& to) { gestures.Drag(from.pos, to.pos); };
    auto freeSlot = [](const Unit& u) {
        return u.canSend && u.actor->GetRemainCreateLineCount() > 0;
    };

    // 1. A building about to fall: a line back at its attacker stops the troops head-on;
    //    failing that the nearest free building sends reinforcements, and as a last
    //    resort the building gives up its least useful line to make room for the first.
    const Unit* worst = nullptr;
    for (const Unit& u : board.units) {
        if (u.Mine() && board.InDanger(u) && (!worst || board.Outlook(u) < board.Outlook(*worst)))
            worst = &u;
    }
    if (worst) {
        const Unit& b = *worst;
        const Unit* attacker = nullptr;
        for (const auto& l : allLines) {
            if (l->endGameActor != b.actor) continue;
            const Unit* from = board.Find(l->beginGameActor);
            if (from && !from->Mine() && !Board::HasLine(b, *from) && board.Viable(b, *from) &&
                (!attacker || from->power < attacker->power))
                attacker = from;
        }
        if (attacker && freeSlot(b)) return drag(b, *attacker);
        const Unit* helper = nullptr;
        for (const Unit& f : board.units) {
            if (&f == &b || !freeSlot(f) || board.InDanger(f) || Board::HasLine(f, b) ||
                Board::HasLine(b, f))
                continue;
            if (!board.Viable(f, b)) continue;
            if (!helper ||
                engine::Vec2::Distance(f.pos, b.pos) < engine::Vec2::Distance(helper->pos, b.pos))
                helper = &f;
        }
        if (helper) return drag(*helper, b);
        if (attacker && b.canSend && !b.actor->relatedLines.empty()) {
            LineModelPtr drop;
            double dropScore = -1;
            for (const auto& l : b.actor->relatedLines) {
                const Unit* to = board.Find(l->endGameActor);
                if (!to || LineAge(l) < MinCutAge) continue;
                const double score = to->Mine() ? Never : board.CaptureTime(b, *to);
                if (!drop || score > dropScore) {
                    drop = l;
                    dropScore = score;
                }
            }
            if (drop && Swipe(gestures, ground, drop, allLines)) return;
        }
    }

    // 2. Reinforcements that are no longer needed go back to attacking.
    for (const auto& l : allLines) {
        const Unit* from = board.Find(l->beginGameActor);
        const Unit* to = board.Find(l->endGameActor);
        if (!from || !to || !from->Mine() || !to->Mine() || LineAge(l) < MinCutAge) continue;
        if (board.InDanger(*to) ||
            ((to->hostileRate > 0 || to->hostileInFlight > 0) && board.Outlook(*to) < SafeOutlook))
            continue;
        if (WorthFeeding(board, *to) && BestAttack(board, *from).score == Never)
            continue;  // a rear building feeding the front
        if (Swipe(gestures, ground, l, allLines)) return;
    }

    // 3. The free slot that captures something soonest.
    Choice attack;
    for (const Unit& from : board.units) {
        if (!freeSlot(from)) continue;
        const Choice c = BestAttack(board, from);
        if (c.score < attack.score) attack = c;
    }
    if (attack.from) return drag(*attack.from, *attack.to);

    // 4. Buildings with nothing to attack feed the one nearest the fighting.
    for (const Unit& from : board.units) {
        if (!freeSlot(from)) continue;
        const Unit* best = nullptr;
        double bestNeed = 0;
        for (const Unit& to : board.units) {
            if (&to == &from || !to.Mine() || Board::HasLine(from, to) || Board::HasLine(to, from))
                continue;
            if (!WorthFeeding(board, to) || board.FeedsInto(to, from) || !board.Viable(from, to))
                continue;
            double need = to.hostileRate + to.hostileInFlight;
            for (const auto& l : to.actor->relatedLines) {
                const Unit* next = board.Find(l->endGameActor);
                if (next && !next->Mine()) need += 1;
            }
            if (need > bestNeed) {
                bestNeed = need;
                best = &to;
            }
        }
        if (best) return drag(from, *best);
    }

    // 5. An attack that gains nothing frees its slot for a better one.
    for (const auto& l : allLines) {
        const Unit* from = board.Find(l->beginGameActor);
        const Unit* to = board.Find(l->endGameActor);
        if (!from || !to || !from->Mine() || to->Mine() || LineAge(l) < HopelessCutAge) continue;
        if (to->playerRate - Growth(*to) - to->friendRate > 0.02) continue;
        if (BestAttack(board, *from).score == Never) continue;
        if (Swipe(gestures, ground, l, allLines)) return;
    }
}
