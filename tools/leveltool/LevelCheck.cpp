/*
 * Checks a level's text in stages and gathers broken rules as a list of problems instead of
 * stopping at the first. CheckLevelText tests the actor cap, has the game's loader parse the text
 * and turns its error log into problems, then runs Checker over the raw JSON and the parsed
 * values. Only then does it load a battle, whose live actors feed the placement and line rules.
 * The order matters, because those last rules read App's systems after LoadBattle. Text the loader
 * refuses ends with an error and isLevel false, while a broken level keeps isLevel true.
 */
#include "tools/leveltool/LevelCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "app/App.h"
#include "battle/ActorConfig.h"
#include "battle/ActorSystem.h"
#include "battle/GameActor.h"
#include "battle/GameCameraController.h"
#include "battle/LevelLoader.h"
#include "battle/LineSystem.h"
#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/GameObject.h"
#include "tools/leveltool/ToolEngine.h"

namespace fs = std::filesystem;

namespace {

// The building's power label hangs below its box; its slot markers sit on the box's top edge.
constexpr float LabelHalfHeight = 0.17f;
constexpr float MarkerTop = 0.62f;
// Any level number from 2 on loads without starting the battle.
constexpr int CheckLevelID = 2;

// RawRules reports each key of an actor that is not in this list, so a field added to the level
// format, or to GeneratedLevel::ToJson, has to be added here too.
const char* const KnownActorFields[] = {"actorID", "actorType",     "actorGroupType", "actorAIType",
                                        "level",   "beginWaitTime", "actorPos",       "levelMax"};

std::string Fmt(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    return buf;
}

std::string Who(int actorID) {
    return "actor " + std::to_string(actorID);
}

struct Rect {
    float left, right, bottom, top;
};

// What the actor draws and what troops and fingers touch, in map units.
Rect Footprint(const GameActor& actor) {
    const ActorData& d = *actor.ownActorData;
    const float x = d.actorPos.x, y = d.actorPos.y;
    if (d.IsBarrier())
        return {x - actor.rangeRadiusX, x + actor.rangeRadiusX, y - actor.rangeRadiusY,
                y + actor.rangeRadiusY};
    Rect r{x - 0.5f, x + 0.5f, y - 0.5f, y + 0.5f};
    float labelY = -0.5f;
    if (const auto* b = ActorConfig::Instance().GetActorBuildingData(d.actorType);
        b && !b->actorBuildingLevelInfoDatas.empty()) {
        // Start from the bare centre and grow to the union of the boxes of every level the
        // building has data for, so the result covers it at each of them. The unit box above
        // remains only for types without such data.
        r = {x, x, y, y};
        labelY = 0;
        for (const auto& info : b->actorBuildingLevelInfoDatas) {
            const float cx = x + info.boxColliderOffset.x, cy = y + info.boxColliderOffset.y;
            r.left = std::min(r.left, cx - info.boxColliderSize.x / 2);
            r.right = std::max(r.right, cx + info.boxColliderSize.x / 2);
            r.bottom = std::min(r.bottom, cy - info.boxColliderSize.y / 2);
            r.top = std::max(r.top, cy + info.boxColliderSize.y / 2);
            labelY = std::min(labelY, info.levelInfoPos.y);
        }
    }
    // Without level data, labelY is -0.5 and the bottom ends at y - 0.67. The min keeps the box's
    // own edge where it already reaches lower than the label.
    r.bottom = std::min(r.bottom, y + labelY - LabelHalfHeight);
    if (d.HasPoint()) r.top = std::max(r.top, y + MarkerTop);
    return r;
}

// Length shared by two intervals, negative when there is a gap: 0..1 and 0.75..2 give 0.25, while
// 0..1 and 1.5..2 give -0.5.
float Overlap(float a0, float a1, float b0, float b1) {
    return std::min(a1, b1) - std::max(a0, b0);
}

// "Level/9.json actor 3 (#2): field 'x': why; using the default" -> who, detail.
LevelProblem FromLoaderLine(const std::string& file, std::string text) {
    // The form with a colon and a space is tried before the bare colon, which would match the same
    // line and leave a space at its start.
    for (const std::string& prefix : {file + ": ", file + " ", file + ":"}) {
        if (text.rfind(prefix, 0) == 0) {
            text.erase(0, prefix.size());
            break;
        }
    }
    if (auto tail = text.find("; using the default"); tail != std::string::npos) text.erase(tail);
    std::string who = "level";
    if (text.rfind("actor ", 0) == 0) {
        const auto end = text.find_first_of(":");
        const auto skipped = text.find(" skipped");
        // The name ends at the first colon or at " skipped", whichever comes first; npos is the
        // largest value, so min ignores the one that is missing. In the example above, who becomes
        // "actor 3 (#2)" and the text left is "field 'x': why".
        const auto cut = std::min(end, skipped);
        if (cut != std::string::npos) {
            who = text.substr(0, cut);
            text.erase(0, cut);
            while (!text.empty() && (text[0] == ':' || text[0] == ' ')) text.erase(0, 1);
        }
    }
    return {file, who, "schema", text};
}

// Runs the rules for one file and appends to a result held by reference, which must outlive it.
class Checker {
public:
    Checker(std::string file, LevelCheckResult& out) : _file(std::move(file)), _out(out) {}

    void Add(const std::string& who, const char* rule, const std::string& detail) {
        _out.problems.push_back({_file, who, rule, detail});
    }

    // Rules that read the file's text itself: what the loader would quietly default or skip.
    void RawRules(const nlohmann::json& j) {
        auto id = j.find("levelID");
        if (id == j.end()) {
            Add("level", "schema", "no \"levelID\"");
        } else if (id->is_number_integer()) {
            // Only an all-digit file name is compared, as in Level/9.json against levelID 9. The
            // limit of 8 digits keeps std::stoi within the range of int, where a longer number
            // could make it throw.
            const std::string stem = fs::path(_file).stem().string();
            if (!stem.empty() &&
                std::all_of(stem.begin(), stem.end(),
                            [](char c) { return c >= '0' && c <= '9'; }) &&
                stem.size() < 9 && std::stoi(stem) != id->get<int>()) {
                Add("level", "schema",
                    "levelID " + std::to_string(id->get<int>()) + " does not match the file name");
            }
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() != "levelID" && it.key() != "levelActorDatas")
                Add("level", "schema", "unknown field '" + it.key() + "'");
        }
        std::map<long long, int> seen;
        // Indexing a const json object requires the key to exist; CheckLevelText calls this only
        // once the loader has accepted the text.
        const auto& list = j["levelActorDatas"];
        for (std::size_t i = 0; i < list.size(); ++i) {
            const auto& a = list[i];
            if (!a.is_object()) continue;
            std::string who = "actor #" + std::to_string(i);
            if (auto aid = a.find("actorID"); aid != a.end() && aid->is_number_integer()) {
                const long long v = aid->get<long long>();
                who = Who(static_cast<int>(v));
                if (v == 0) Add(who, "unique-id", "actorID must not be 0");
                // Testing for exactly 2 reports an id once, however many actors share it.
                if (++seen[v] == 2)
                    Add(who, "unique-id",
                        "actorID " + std::to_string(v) + " is used more than once");
            }
            for (auto f = a.begin(); f != a.end(); ++f) {
                if (std::find(std::begin(KnownActorFields), std::end(KnownActorFields), f.key()) ==
                    std::end(KnownActorFields))
                    Add(who, "schema", "unknown field '" + f.key() + "'");
            }
        }
    }

    void ValueRules(const LevelConfig& config) {
        for (const auto& d : config.levelActorDatas) {
            const std::string who = Who(d->actorID);
            // NaN compares false with 0, so the test for finite values has to be separate.
            if (!std::isfinite(d->beginWaitTime) || d->beginWaitTime < 0)
                Add(who, "schema", "beginWaitTime below 0");
            if (d->IsBarrier()) continue;
            if (d->level < 0) Add(who, "schema", "power " + std::to_string(d->level) + " below 0");
            if (d->levelMax < 1)
                Add(who, "schema", "levelMax " + std::to_string(d->levelMax) + " below 1");
            if (d->level > d->levelMax)
                Add(who, "schema",
                    "power " + std::to_string(d->level) + " above its levelMax " +
                        std::to_string(d->levelMax));
        }
    }

    void PlacementRules(const std::vector<GameActor*>& actors) {
        const Battlefield field = Battlefield::Visible();
        const float hx = field.halfWidth - ScreenMargin, hy = field.halfHeight - ScreenMargin;
        std::vector<Rect> rects;
        for (GameActor* a : actors) {
            const Rect r = Footprint(*a);
            rects.push_back(r);
            if (r.left < -hx || r.right > hx || r.bottom < -hy || r.top > hy) {
                Add(Who(a->ownActorData->actorID), "inside-battlefield",
                    "at (" + Fmt(a->ownActorData->actorPos.x) + ", " +
                        Fmt(a->ownActorData->actorPos.y) + ") it spans x " + Fmt(r.left) + ".." +
                        Fmt(r.right) + ", y " + Fmt(r.bottom) + ".." + Fmt(r.top) +
                        "; a 9:16 and a 9:20 screen both show x within +-" + Fmt(hx) +
                        " and y within +-" + Fmt(hy) + " (margin included)");
            }
        }
        for (std::size_t i = 0; i < actors.size(); ++i) {
            for (std::size_t k = i + 1; k < actors.size(); ++k) {
                const Rect &a = rects[i], &b = rects[k];
                // Boxes collide only if they share more than the tolerance on both axes. Wall
                // pieces that overlap by 0.04 in x pass, even though they share their full height.
                // The problem goes to the later actor of the pair, once per pair.
                if (Overlap(a.left, a.right, b.left, b.right) > OverlapTolerance &&
                    Overlap(a.bottom, a.top, b.bottom, b.top) > OverlapTolerance) {
                    Add(Who(actors[k]->ownActorData->actorID), "no-overlap",
                        "overlaps " + Who(actors[i]->ownActorData->actorID));
                }
            }
        }
    }

    // Finds the buildings the player can reach by a flood fill: it starts from each player
    // building and follows viable lines, treating a reached building as a new starting point.
    // Ownership is checked first. Barriers are left out of the list, so they are neither sources
    // nor targets.
    void LineRules(const std::vector<GameActor*>& actors) {
        auto& lines = App::Instance().GetSystem<LineSystem>();
        std::vector<GameActor*> fighting;
        for (GameActor* a : actors) {
            if (!a->ownActorData->IsBarrier()) fighting.push_back(a);
        }
        const bool anyPlayer = std::any_of(fighting.begin(), fighting.end(), [](GameActor* a) {
            return a->Owner() == ActorGroupType::Player;
        });
        const bool anyOther = std::any_of(fighting.begin(), fighting.end(), [](GameActor* a) {
            return a->Owner() != ActorGroupType::Player;
        });
        if (!anyPlayer) Add("level", "player-building", "the player owns no fighting building");
        if (!anyOther)
            Add("level", "other-building", "every fighting building already belongs to the player");
        // With no starting point, each building would also be reported as unreachable, burying the
        // real cause.
        if (!anyPlayer) return;
        // Lines leave camps and tanks only: a tower can be taken but never sends.
        std::vector<bool> reached(fighting.size(), false);
        std::vector<std::size_t> open;
        for (std::size_t i = 0; i < fighting.size(); ++i) {
            if (fighting[i]->Owner() == ActorGroupType::Player) {
                reached[i] = true;
                open.push_back(i);
            }
        }
        while (!open.empty()) {
            const std::size_t from = open.back();
            open.pop_back();
            if (fighting[from]->Type() == ActorType::Building_Tower) continue;
            const engine::Vec3 p = fighting[from]->transform().Position();
            for (std::size_t to = 0; to < fighting.size(); ++to) {
                if (reached[to] || !lines.CheckLineViable(p, fighting[to]->transform().Position()))
                    continue;
                // Marking on discovery, not on removal, puts each building on the stack at most
                // once, so the loop ends even where lines run both ways.
                reached[to] = true;
                open.push_back(to);
            }
        }
        for (std::size_t i = 0; i < fighting.size(); ++i) {
            if (!reached[i])
                Add(Who(fighting[i]->ownActorData->actorID), "reachable",
                    "no chain of viable lines from a player building reaches it");
        }
    }

private:
    std::string _file;
    LevelCheckResult& _out;
};

}  // namespace

Battlefield Battlefield::Visible() {
    // The narrowest and the tallest phone the battle camera is fitted to.
    const std::pair<int, int> screens[] = {{1080, 1920}, {1080, 2400}};
    // Start far above real sizes so that the first screen sets both values. Width and height are
    // then minimised separately. At a camera size of 5, the half widths would be 2.81 for
    // 1080x1920 and 2.25 for 1080x2400, and 2.25 is kept.
    Battlefield field{1e9f, 1e9f};
    for (auto [w, h] : screens) {
        const float size = std::clamp(GameCameraController::TargetSize(5.2f, w, h),
                                      GameCameraController::MinSize, GameCameraController::MaxSize);
        field.halfHeight = std::min(field.halfHeight, size);
        field.halfWidth =
            std::min(field.halfWidth, size * static_cast<float>(w) / static_cast<float>(h));
    }
    return field;
}

LevelCheckResult CheckLevelText(const std::string& text, const std::string& fileName,
                                const std::vector<fs::path>& dataRoots) {
    LevelCheckResult result;
    // The loader's own cap, checked first: a level past it would not load at all, and
    // checking its placement would take minutes.
    const nlohmann::json raw = nlohmann::json::parse(text, nullptr, false);
    // Parsing without exceptions gives a discarded value for bad text, which is not an object, so
    // such text passes on to the loader and gets its error there.
    if (raw.is_object() && raw.contains("levelActorDatas") && raw["levelActorDatas"].is_array() &&
        raw["levelActorDatas"].size() > LevelLimits::MaxActors) {
        result.isLevel = true;
        result.problems.push_back({fileName, "level", "actor-count",
                                   std::to_string(raw["levelActorDatas"].size()) +
                                       " actors; a level holds at most " +
                                       std::to_string(LevelLimits::MaxActors)});
        return result;
    }
    ToolEngine tool(dataRoots);
    auto& log = tool.engine().log();
    // Remember where the log stands, so that only errors logged by this parse are turned into
    // problems.
    const std::size_t before = log.Lines().size();
    auto config = LevelLoader::ParseLevelConfig(text, fileName);
    std::vector<std::string> loaderLines;
    for (std::size_t i = before; i < log.Lines().size(); ++i) {
        if (log.Lines()[i].type == engine::LogType::Error)
            loaderLines.push_back(log.Lines()[i].text);
    }
    if (!config) {
        result.error = fileName + ": not a level file";
        if (!loaderLines.empty())
            result.error += ": " + FromLoaderLine(fileName, loaderLines.back()).detail;
        return result;
    }
    result.isLevel = true;
    Checker check(fileName, result);
    for (const auto& line : loaderLines) {
        if (line.find("duplicate actorID") != std::string::npos)
            continue;  // the unique-id rule says it
        if (line.find("skipped: bad field") != std::string::npos)
            continue;  // the field's own line says why
        auto p = FromLoaderLine(fileName, line);
        check.Add(p.who, "schema", p.detail);
    }
    check.RawRules(nlohmann::json::parse(text));
    check.ValueRules(*config);
    // On a false return there are no actors to place, so the check ends here with the schema
    // problems found so far still in the result.
    if (!tool.LoadBattle(text, CheckLevelID)) {
        check.Add("level", "player-building", "the level has no usable actor");
        return result;
    }
    const auto& actors = App::Instance().GetSystem<ActorSystem>().NowLevelActors();
    check.PlacementRules(actors);
    check.LineRules(actors);
    return result;
}

// The full path serves as the file name in each problem and also feeds the comparison of the
// file's stem with levelID. An unreadable file yields isLevel false with an error.
LevelCheckResult CheckLevelFile(const fs::path& file, const std::vector<fs::path>& dataRoots) {
    auto text = engine::ReadWholeFile(file);
    if (!text) {
        LevelCheckResult result;
        result.error = file.string() + ": cannot read the file";
        return result;
    }
    return CheckLevelText(*text, file.string(), dataRoots);
}
