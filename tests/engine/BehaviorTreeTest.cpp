/*
 * Runs behaviour trees built from JSON text and compares what their tasks did, tick by tick, with
 * a written trace. Scripted Probe tasks answer each update and append their hooks to one shared
 * recorder, which RunTicks turns into a string per frame. The trees find the test tasks by type
 * name, so these are registered before a tree is made. The recorder outlives each tree, so cases
 * that share a test reset it or rely on RunTicks clearing its events. A tree does nothing until
 * EnableBehavior is called.
 */
#include "engine/BehaviorTree.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/BehaviorTaskRegistry.h"
#include "engine/BehaviorTreeAsset.h"
#include "engine/GameObject.h"

using engine::BehaviorTree;
using engine::TaskStatus;

namespace {

// Uses the enum value as an index into the string, so it is right only while Inactive, Failure,
// Success and Running are 0 to 3. TaskStatusTest holds them there.
char Letter(TaskStatus s) {
    return "IFSR"[static_cast<int>(s)];
}

TaskStatus FromLetter(char c) {
    switch (c) {
        case 'F':
            return TaskStatus::Failure;
        case 'R':
            return TaskStatus::Running;
        default:
            return TaskStatus::Success;
    }
}

// What the probe tasks saw, shared by every tree of a test.
struct Recorder {
    // In the order they happened: "a+" for a start, "a:R" for an update and its answer, "a-" for
    // an end.
    std::vector<std::string> events;
    std::map<std::string, std::string>
        scripts;  // answers per probe id over all its runs; the last repeats
    // Updates so far per probe id, used as the position in its script. It is not set back when a
    // task restarts, so one script runs on across several runs.
    std::map<std::string, std::size_t> updates;
    // Game time of each start. The length of the list also serves as the number of runs.
    std::map<std::string, std::vector<double>> startTimes;
    std::map<std::string, int> awakes;
};
// Global because the trees create the probes themselves from asset text, which leaves a test no
// way to hand them a recorder.
Recorder rec;

// Answers from its script ("RRS": running twice, then success from then on) and
// records its hooks.
class Probe : public engine::Action {
public:
    void OnLoad(engine::TaskParams& params) override { params.Read("id", _id); }
    void OnAwake() override { ++rec.awakes[_id]; }
    void OnStart() override {
        rec.events.push_back(_id + "+");
        rec.startTimes[_id].push_back(engine::Engine::Get().time().time());
    }
    TaskStatus OnUpdate() override {
        const std::string& script = rec.scripts[_id];
        const std::size_t step = rec.updates[_id]++;
        // The empty check has to come first, since size() - 1 would wrap around on an empty
        // script. With "RS", steps 0, 1 and 2 read R, S and S, the index being held at 1.
        const TaskStatus s = script.empty() ? TaskStatus::Success
                                            : FromLetter(script[std::min(step, script.size() - 1)]);
        rec.events.push_back(_id + ":" + Letter(s));
        return s;
    }
    void OnEnd() override { rec.events.push_back(_id + "-"); }

private:
    std::string _id = "?";
};

// Switches its own tree from inside a tick.
class Switch : public engine::Action {
public:
    void OnLoad(engine::TaskParams& params) override { params.Read("restart", _restart); }
    TaskStatus OnUpdate() override {
        rec.events.push_back("switch");
        // Both calls come while the tree is still ticking this task. The Success returned below
        // does not carry the sequence on to its next child, as the switching test checks.
        tree().DisableBehavior();
        if (_restart) tree().EnableBehavior();
        return TaskStatus::Success;
    }

private:
    bool _restart = false;
};

// Puts a space between parts only. No events give an empty string, so a quiet tick shows as
// nothing between its bars.
std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (auto& p : parts) out += (out.empty() ? "" : " ") + p;
    return out;
}

class BehaviorTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears what the test before left in the global recorder, scripts included, so a test
        // sets its scripts after this.
        rec = {};
        engine::BehaviorTaskRegistry::Register<Probe>("Probe");
        engine::BehaviorTaskRegistry::Register<Switch>("Switch");
    }

    // A tree on a fresh object from asset text, served under its own path.
    BehaviorTree* Make(const std::string& assetText) {
        // The counter gives each tree of a test its own path, so a new case never replaces the
        // text of an earlier one.
        const std::string path = "BehaviorTrees/Case" + std::to_string(++_cases);
        w.engine().resources().SetOverride(path, assetText);
        return MakeFromPath(path);
    }
    BehaviorTree* MakeFromPath(const std::string& path) {
        auto* tree = w.world().CreateGameObject("ai")->AddComponent<BehaviorTree>();
        tree->SetAsset(path);
        return tree;
    }
    // One frame per tick; the probes' events of each tick, ticks split by " | ".
    std::string RunTicks(int ticks) {
        std::string out;
        for (int i = 0; i < ticks; ++i) {
            // Drops what was recorded between ticks, such as the end hooks of a DisableBehavior
            // call, so the trace holds only what this step did.
            rec.events.clear();
            w.Step();
            out += (i ? " | " : "") + Join(rec.events);
        }
        // Leaves the list empty, so a test can switch the tree next and read just the events of
        // that call.
        rec.events.clear();
        return out;
    }

    TestWorld w{{.extraRoot = LINEHOLDS_FIXTURES}};
    int _cases = 0;
};

TEST(TaskStatusTest, KeepsTheValuesTreeAssetsAndToolsUse) {
    EXPECT_EQ(static_cast<int>(TaskStatus::Inactive), 0);
    EXPECT_EQ(static_cast<int>(TaskStatus::Failure), 1);
    EXPECT_EQ(static_cast<int>(TaskStatus::Success), 2);
    EXPECT_EQ(static_cast<int>(TaskStatus::Running), 3);
}

TEST_F(BehaviorTreeTest, CompositesVisitChildrenInOrderAndResumeARunningChild) {
    struct Case {
        const char* name;
        const char* root;
        // A probe without an entry succeeds on its first update, so only the ones that should fail
        // or run on are listed.
        std::map<std::string, std::string> scripts;
        int ticks;
        const char* trace;
        TaskStatus result;
    };
    // In the failing parallel case both children run in tick 1. In tick 2 "a" answers F, and "b"
    // gets its end hook without another update, hence "a:F a- b-" with no "b:R". In the sequence
    // cases a finished child is not started again while a later one is running.
    const Case cases[] = {
        {"sequence resumes the running child, not the ones before",
         R"({"type": "Sequence", "children": [{"type": "Probe", "id": "a"}, {"type": "Probe", "id": "b"}]})",
         {{"b", "RS"}},
         2,
         "a+ a:S a- b+ b:R | b:S b-",
         TaskStatus::Success},
        {"sequence stops at the first failure",
         R"({"type": "Sequence", "children": [{"type": "Probe", "id": "a"}, {"type": "Probe", "id": "b"}]})",
         {{"a", "F"}},
         1,
         "a+ a:F a-",
         TaskStatus::Failure},
        {"selector resumes the running child and stops at success",
         R"({"type": "Selector", "children": [{"type": "Probe", "id": "a"}, {"type": "Probe", "id": "b"},
             {"type": "Probe", "id": "c"}]})",
         {{"a", "F"}, {"b", "RS"}},
         2,
         "a+ a:F a- b+ b:R | b:S b-",
         TaskStatus::Success},
        {"selector fails when every child fails",
         R"({"type": "Selector", "children": [{"type": "Probe", "id": "a"}, {"type": "Probe", "id": "b"}]})",
         {{"a", "F"}, {"b", "F"}},
         1,
         "a+ a:F a- b+ b:F b-",
         TaskStatus::Failure},
        {"running passes up through nested composites",
         R"({"type": "Sequence", "children": [
             {"type": "Selector", "children": [{"type": "Probe", "id": "a"}, {"type": "Probe", "id": "b"}]},
             {"type": "Probe", "id": "c"}]})",
         {{"a", "F"}, {"b", "RRS"}},
         3,
         "a+ a:F a- b+ b:R | b:R | b:S b- c+ c:S c-",
         TaskStatus::Success},
        {"inverter flips the result once the child completes",
         R"({"type": "Inverter", "children": [{"type": "Probe", "id": "a"}]})",
         {{"a", "RF"}},
         2,
         "a+ a:R | a:F a-",
         TaskStatus::Success},
        {"parallel fails at once and cuts the running sibling short",
         R"({"type": "Parallel", "children": [{"type": "Probe", "id": "a"}, {"type": "Probe", "id": "b"}]})",
         {{"a", "RF"}, {"b", "R"}},
         2,
         "a+ a:R b+ b:R | a:F a- b-",
         TaskStatus::Failure},
        {"parallel succeeds once all have, without rerunning the finished",
         R"({"type": "Parallel", "children": [{"type": "Probe", "id": "a"}, {"type": "Probe", "id": "b"}]})",
         {{"b", "RS"}},
         2,
         "a+ a:S a- b+ b:R | b:S b-",
         TaskStatus::Success},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also resets the update counts; otherwise a probe id used by an earlier case would begin
        // partway through its new script.
        rec = {};
        rec.scripts = c.scripts;
        BehaviorTree* tree = Make(std::string(R"({"root": )") + c.root + "}");
        ASSERT_TRUE(tree->HasTree());
        tree->EnableBehavior();
        EXPECT_EQ(RunTicks(c.ticks), c.trace);
        EXPECT_EQ(tree->Status(), c.result);
        EXPECT_FALSE(tree->IsRunning());
        EXPECT_EQ(RunTicks(2), " | ") << "a finished tree stays off";
        w.world().DestroyImmediate(&tree->gameObject());
    }
}

TEST_F(BehaviorTreeTest, RepeaterRunsItsChildTheGivenNumberOfTimes) {
    struct Case {
        const char* name;
        const char* fields;
        const char* script;
        int ticks;
        int runs;
        TaskStatus status;  // Running: still repeating
    };
    // With "SF" and endOnFailure the first run succeeds and the second ends the repeater, so there
    // are 2 runs. A child that finishes in the tick it started runs once per tick: 10 ticks, 10
    // runs. "RSRS" needs four updates in three ticks, so the tick that reads the first S must also
    // restart the child and read the next R.
    const Case cases[] = {
        {"a count of three", R"("count": 3)", "S", 5, 3, TaskStatus::Success},
        {"failures are repeated like successes", R"("count": 3)", "F", 5, 3, TaskStatus::Success},
        {"end on failure", R"("count": 3, "endOnFailure": true)", "SF", 5, 2, TaskStatus::Failure},
        {"count zero never runs the child", R"("count": 0)", "S", 2, 0, TaskStatus::Success},
        {"count from a shared int", R"("count": {"var": "N"})", "S", 5, 2, TaskStatus::Success},
        {"no count repeats forever", R"("endOnFailure": false)", "S", 10, 10, TaskStatus::Running},
        {"a child that spans ticks is restarted in the tick it completes", R"("count": 2)", "RSRS",
         3, 2, TaskStatus::Success},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec = {};
        rec.scripts["a"] = c.script;
        // Each case declares N, though only the shared count reads it, so one template serves the
        // whole table.
        BehaviorTree* tree =
            Make(std::string(R"({"variables": [{"name": "N", "type": "int", "value": 2}],
            "root": {"type": "Repeater", )") +
                 c.fields + R"(, "children": [{"type": "Probe", "id": "a"}]}})");
        ASSERT_TRUE(tree->HasTree());
        tree->EnableBehavior();
        w.RunFor(c.ticks / 60.0);
        EXPECT_EQ(static_cast<int>(rec.startTimes["a"].size()), c.runs);
        EXPECT_EQ(tree->IsRunning(), c.status == TaskStatus::Running);
        // While a tree runs, Status does not report that: it keeps the result of the last
        // completed pass, or Inactive before the first.
        if (c.status != TaskStatus::Running) {
            EXPECT_EQ(tree->Status(), c.status);
        }
        // The trees of a test share one world and one recorder, so a repeater left running would
        // add its starts to the next case.
        w.world().DestroyImmediate(&tree->gameObject());
    }
}

TEST_F(BehaviorTreeTest, WaitTakesItsDurationFromTheSharedFloatWhenItStarts) {
    BehaviorTree* tree = MakeFromPath("BehaviorTrees/TestPatrol");
    ASSERT_TRUE(tree->HasTree());
    EXPECT_FLOAT_EQ(tree->TickInterval(), 0.25f);
    tree->EnableBehavior();
    // With waits of one second, steps start at 0, 1 and 2 s, so the change at 2.1 s falls inside
    // the third wait.
    w.RunFor(2.1);
    ASSERT_TRUE(tree->SetVariable("WaitTime", 0.25));
    // Ends at about 3.6 s. The third wait still ends at 3 s, then the short ones give starts at
    // 3.25 and 3.5 s: six starts and five gaps. The tick interval of 0.25 s lets a short wait end
    // on the very next tick.
    w.RunFor(1.5);

    // The wait running when the value changed keeps its second; the ones after it are short.
    const std::vector<double>& t = rec.startTimes["step"];
    const std::vector<double> gaps = {1.0, 1.0, 1.0, 0.25, 0.25};
    ASSERT_EQ(t.size(), gaps.size() + 1);
    for (std::size_t i = 0; i < gaps.size(); ++i)
        EXPECT_NEAR(t[i + 1] - t[i], gaps[i], 1e-6) << "gap " << i;
    EXPECT_TRUE(tree->IsRunning());
}

TEST_F(BehaviorTreeTest, SharedVariablesKeepTheTypesTheAssetDeclares) {
    BehaviorTree* tree = MakeFromPath("BehaviorTrees/TestPatrol");
    ASSERT_TRUE(tree->HasTree());
    EXPECT_EQ(tree->GetVariable<float>("WaitTime"), 1.0f);
    EXPECT_EQ(tree->GetVariable<int>("Retries"), 2);
    EXPECT_EQ(tree->GetVariable<bool>("Aggressive"), true);
    EXPECT_EQ(tree->GetVariable<std::string>("Mode"), "patrol");
    // The variable is found, so the outer result holds a value; the weak handle in it is what is
    // empty. An unknown name or a wrong type gives no value at all.
    EXPECT_FALSE(tree->GetVariable<engine::Weak<engine::GameObject>>("Target")->Get());
    EXPECT_TRUE(tree->GetVariable<engine::ObjectList>("Targets")->empty());

    // Wrong type or unknown name: refused, warned, nothing changes.
    EXPECT_FALSE(tree->SetVariable("Retries", "three"));
    // A whole number variable refuses 2.5 and does not cut it to 2. The stored value is already 2,
    // so the returned false is what tells the two apart.
    EXPECT_FALSE(tree->SetVariable("Retries", 2.5));
    EXPECT_EQ(tree->GetVariable<int>("Retries"), 2);
    EXPECT_FALSE(tree->GetVariable<float>("Retries"));
    EXPECT_FALSE(tree->SetVariable("Speed", 1.0f));
    EXPECT_TRUE(w.Logged(engine::LogType::Warning,
                         "no variable \"Speed\" in BehaviorTrees/TestPatrol.json"));

    engine::GameObject* enemy = w.world().CreateGameObject("enemy");
    EXPECT_TRUE(tree->SetVariable("Target", engine::MakeWeak(enemy)));
    EXPECT_TRUE(tree->SetVariable("Mode", "attack"));
    EXPECT_EQ(tree->GetVariable<std::string>("Mode"), "attack");
    EXPECT_EQ(tree->GetVariable<engine::Weak<engine::GameObject>>("Target")->Get(), enemy);
    // The variable holds a weak handle, so it does not keep the enemy alive, and after the next
    // step it reads as null.
    w.world().Destroy(enemy);
    w.Step();
    EXPECT_FALSE(tree->GetVariable<engine::Weak<engine::GameObject>>("Target")->Get())
        << "a destroyed target reads as none";
}

TEST_F(BehaviorTreeTest, TicksOncePerIntervalOfGameTime) {
    struct Case {
        float interval;
        int ticks;  // over 3 s at 60 frames a second, the first on the first frame
    };
    // The first tick falls on time 0 and the last frame lies just before 3 s. An interval of 0.5
    // therefore ticks at 0, 0.5, 1, 1.5, 2 and 2.5, which makes 6; an interval of 0 ticks on each
    // of the 180 frames.
    for (const Case c : {Case{0.f, 180}, Case{0.5f, 6}, Case{1.f, 3}}) {
        SCOPED_TRACE(c.interval);
        rec = {};
        // A repeater without a count keeps the tree running and starts its instant child once per
        // tick, so starts and ticks must agree.
        BehaviorTree* tree =
            Make(R"({"tickInterval": )" + std::to_string(c.interval) +
                 R"(, "root": {"type": "Repeater", "children": [{"type": "Probe", "id": "a"}]}})");
        tree->EnableBehavior();
        w.RunFor(3.0);
        EXPECT_EQ(tree->TickCount(), static_cast<std::uint64_t>(c.ticks));
        EXPECT_EQ(static_cast<int>(rec.startTimes["a"].size()), c.ticks);
        w.world().DestroyImmediate(&tree->gameObject());
    }
}

TEST_F(BehaviorTreeTest, DisableEndsRunningTasksAndEnableStartsOverFromTheRoot) {
    rec.scripts["b"] = "R";
    BehaviorTree* tree = Make(R"({"root": {"type": "Sequence", "children": [
        {"type": "Probe", "id": "a"}, {"type": "Probe", "id": "b"}]}})");
    EXPECT_EQ(RunTicks(1), "") << "a tree starts off";
    tree->EnableBehavior();
    EXPECT_EQ(RunTicks(2), "a+ a:S a- b+ b:R | b:R");

    // Outside a tick the switch acts at once. Only "b" gets an end hook, because "a" had already
    // ended in the first tick.
    tree->DisableBehavior();
    EXPECT_EQ(Join(rec.events), "b-");
    rec.events.clear();
    EXPECT_FALSE(tree->IsRunning());
    EXPECT_EQ(RunTicks(3), " |  | ");

    tree->EnableBehavior();
    EXPECT_EQ(RunTicks(1), "a+ a:S a- b+ b:R");
    tree->EnableBehavior();
    EXPECT_EQ(RunTicks(1), "b:R") << "switching on a running tree keeps its place";
    // Awake belongs to the life of the tree, not to a pass: it ran once although the tree was
    // enabled from the root twice.
    EXPECT_EQ(rec.awakes["a"], 1);
    EXPECT_EQ(rec.awakes["b"], 1);
    EXPECT_EQ(tree->Status(), TaskStatus::Inactive) << "no pass has completed";
}

TEST_F(BehaviorTreeTest, SwitchingFromInsideATickWaitsForTheTickToEnd) {
    struct Case {
        bool restart;
        const char* trace;
        bool runningAfter;
    };
    // Without a restart the tree is off after tick 1, so two empty ticks follow. With one, each
    // tick begins a new pass at "a" and is cut short at the switch again.
    for (const Case c :
         {Case{false, "a+ a:S a- switch |  | ", false},
          Case{true, "a+ a:S a- switch | a+ a:S a- switch | a+ a:S a- switch", true}}) {
        SCOPED_TRACE(c.restart);
        BehaviorTree* tree =
            Make(std::string(R"({"root": {"type": "Sequence", "children": [
            {"type": "Probe", "id": "a"}, {"type": "Switch", "restart": )") +
                 (c.restart ? "true" : "false") + R"(}, {"type": "Probe", "id": "b"}]}})");
        tree->EnableBehavior();
        EXPECT_EQ(RunTicks(3), c.trace) << "b is never reached";
        EXPECT_EQ(tree->IsRunning(), c.runningAfter);
        // Holds in both cases: a restarted tree is on, but its tasks wait for the next tick to
        // start.
        EXPECT_FALSE(tree->Root()->IsRunning());
        w.world().DestroyImmediate(&tree->gameObject());
    }
}

TEST_F(BehaviorTreeTest, RestartWhenCompleteRunsThePassAgain) {
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart);
        rec = {};
        BehaviorTree* tree =
            Make(R"({"root": {"type": "Sequence", "children": [{"type": "Probe", "id": "a"}]}})");
        tree->SetRestartWhenComplete(restart);
        int ends = 0;
        // The handler captures ends by reference, so the tree has to be destroyed before this
        // round of the loop is over.
        tree->OnBehaviorEnd.Add([&](TaskStatus s) {
            EXPECT_EQ(s, TaskStatus::Success);
            ++ends;
        });
        tree->EnableBehavior();
        // Three frames, and the pass completes within one tick: a restarting tree ends three
        // times, the other once.
        w.RunFor(3 / 60.0);
        EXPECT_EQ(ends, restart ? 3 : 1);
        EXPECT_EQ(static_cast<int>(rec.startTimes["a"].size()), ends);
        EXPECT_EQ(tree->IsRunning(), restart);
        EXPECT_EQ(tree->Status(), TaskStatus::Success);
        w.world().DestroyImmediate(&tree->gameObject());
    }
}

TEST_F(BehaviorTreeTest, BadAssetsLogOneLineNamingFileAndNodeAndStayInert) {
    struct Case {
        const char* text;  // null: no such asset
        const char* fragment;
    };
    const Case cases[] = {
        {R"({"root": {"type": )", "not valid JSON"},
        {R"({"root": {"type": "Sequence", "children": [{"type": "Probe"}, {"type": "Nope"}]}})",
         R"(root.children[1] (Nope): unknown task type "Nope")"},
        {R"({"root": {"type": "Wait", "name": "pause", "seconds": "soon"}})",
         R"(root (Wait "pause"): "seconds": expected a number)"},
        {R"({"root": {"type": "Wait", "seconds": {"var": "Missing"}}})",
         R"(no variable "Missing" is declared)"},
        {R"({"variables": [{"name": "N", "type": "int", "value": 1}], "root": {"type": "Wait", "seconds": {"var": "N"}}})",
         R"("seconds": variable "N" is int, expected float)"},
        {R"({"variables": [{"name": "T", "type": "float", "value": "x"}], "root": {"type": "Probe"}})",
         R"(variables[0] "T": "value": expected a number)"},
        {R"({"variables": [{"name": "T", "type": "vector"}], "root": {"type": "Probe"}})",
         R"("type" must be one of)"},
        {R"({"root": {"type": "Repeater", "count": 2.5, "children": [{"type": "Probe"}]}})",
         R"("count": expected a whole number)"},
        {R"({"root": {"type": "Inverter"}})", "root (Inverter): takes exactly 1 child, has 0"},
        {R"({"root": {"type": "Probe", "children": [{"type": "Probe"}]}})", "takes no children"},
        {R"({"tickInterval": -1, "root": {"type": "Probe"}})", "tickInterval: expected seconds"},
        {R"({"variables": []})", R"("root" task is missing)"},
        {nullptr, "behaviour tree asset not found"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        const std::string path = "BehaviorTrees/Bad" + std::to_string(++i);
        if (c.text) w.engine().resources().SetOverride(path, c.text);
        // Leaves only the lines of this asset, so the count of one and the first line read below
        // both belong to it.
        w.log().Clear();
        BehaviorTree* tree = MakeFromPath(path);
        EXPECT_FALSE(tree->HasTree());
        // Stops the test here if nothing was logged, because front() on an empty list is
        // undefined.
        ASSERT_EQ(w.log().Count(engine::LogType::Error), 1u);
        const std::string& line = w.log().Lines().front().text;
        EXPECT_NE(line.find(path + ".json"), std::string::npos) << line;
        EXPECT_NE(line.find(c.fragment), std::string::npos) << line;

        tree->EnableBehavior();
        w.RunFor(0.1);
        EXPECT_FALSE(tree->IsRunning());
        EXPECT_EQ(tree->TickCount(), 0u);
    }
    EXPECT_TRUE(rec.events.empty());
    // Some of these assets hold a valid Probe beside the bad node. None was woken, so one bad node
    // makes the whole tree inert.
    EXPECT_TRUE(rec.awakes.empty());
}

}  // namespace
