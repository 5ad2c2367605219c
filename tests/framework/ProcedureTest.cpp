/*
 * Checks how a worker station runs groups of procedures and reports progress. Tests queue
 * procedures as Serial or Parallel, call StartWork, and then finish each one by name, so the order
 * of completion is theirs to choose. A procedure's Completed call drives the station: it updates
 * the weighted fraction, starts the next group once the current one is done, and raises
 * OnWorkerCompleted after the last.
 */
#include "framework/Procedure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TestWorld.h"

namespace {

using namespace Veyloft::Procedure;

// A station whose procedures record when they start and are finished by the test.
class ProcedureTest : public ::testing::Test {
protected:
    std::shared_ptr<Procedure> Make(const std::string& name, int point) {
        auto p = std::make_shared<Procedure>(point);
        // Work just records the name and returns without completing, so the procedure stays in
        // progress until Finish is called.
        p->Work = [this, name] { started.push_back(name); };
        // The map shares ownership, so a test can still reach a procedure after the station has
        // let go of it. Making the same name again replaces the entry, and Finish then acts on the
        // newer one.
        byName[name] = p;
        return p;
    }
    void Finish(const std::string& name) { byName.at(name)->Completed(); }

    TestWorld world{{.useSourceAssets = false}};
    ProcedureWorkerStation station;
    std::vector<std::string> started;
    std::map<std::string, std::shared_ptr<Procedure>> byName;
    int workerCompleted = 0;
    void SetUp() override {
        station.OnWorkerCompleted.Add([this] { ++workerCompleted; });
    }
};

TEST_F(ProcedureTest, SerialGroupsRunInTurnAndReportTheirWeightedFraction) {
    station.Add(Make("A", 1), AddProcedureType::Serial);
    station.Add(Make("B", 3), AddProcedureType::Serial);
    station.StartWork();
    EXPECT_TRUE(station.IsWorking());
    EXPECT_EQ(started, std::vector<std::string>{"A"});
    Finish("A");
    // A weighs 1 of 1 + 3, so the fraction is 0.25. B has been started by then, from within A's
    // completion.
    EXPECT_FLOAT_EQ(station.CompletionPercentage(), 0.25f);
    EXPECT_EQ(started, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(workerCompleted, 0);
    Finish("B");
    EXPECT_FLOAT_EQ(station.CompletionPercentage(), 1.f);
    EXPECT_EQ(workerCompleted, 1);
    EXPECT_FALSE(station.IsWorking());

    // Idle again: it takes new work, and the old fraction stands until the next completion.
    ASSERT_TRUE(station.Add(Make("C", 2), AddProcedureType::Serial));
    station.StartWork();
    EXPECT_FLOAT_EQ(station.CompletionPercentage(), 1.f);
    Finish("C");
    EXPECT_EQ(workerCompleted, 2);
}

TEST_F(ProcedureTest, ParallelGroupCompletesOnlyAfterAllItsProceduresInEitherOrder) {
    for (const auto& order :
         {std::vector<std::string>{"P", "Q"}, std::vector<std::string>{"Q", "P"}}) {
        SCOPED_TRACE(order[0] + order[1]);
        // Each order gets its own station and counter, so the second round starts without progress
        // from the first.
        ProcedureWorkerStation s;
        int done = 0;
        s.OnWorkerCompleted.Add([&] { ++done; });
        s.Add(Make("P", 1), AddProcedureType::Parallel);
        s.Add(Make("Q", 1), AddProcedureType::Parallel);
        s.StartWork();
        Finish(order[0]);
        EXPECT_EQ(done, 0);
        EXPECT_FLOAT_EQ(s.CompletionPercentage(), 0.5f);
        Finish(order[1]);
        EXPECT_EQ(done, 1);
    }
}

TEST_F(ProcedureTest, ParallelAddsJoinTheHeadGroupWhateverSerialGroupsCameBetween) {
    station.Add(Make("A", 1), AddProcedureType::Serial);
    station.Add(Make("B", 1), AddProcedureType::Parallel);
    station.Add(Make("C", 1), AddProcedureType::Serial);
    // D is added after the serial C but still joins the group of A and B at the head, so it starts
    // with them and C waits alone.
    station.Add(Make("D", 1), AddProcedureType::Parallel);
    station.StartWork();
    EXPECT_EQ(started, (std::vector<std::string>{"A", "B", "D"}));
    Finish("D");
    Finish("A");
    // D and A are done but B is not, so C must not have started yet.
    EXPECT_EQ(started.size(), 3u);
    Finish("B");
    EXPECT_EQ(started, (std::vector<std::string>{"A", "B", "D", "C"}));
    Finish("C");
    EXPECT_EQ(workerCompleted, 1);
}

TEST_F(ProcedureTest, AddingWhileWorkingIsRefusedAndFinishedWorkCannotRestart) {
    station.Add(Make("A", 1), AddProcedureType::Serial);
    station.StartWork();
    // Had the weight of 9 been counted, finishing A would give 1 / 10 and not the full fraction
    // expected below.
    EXPECT_FALSE(station.Add(Make("Late", 9), AddProcedureType::Parallel));
    EXPECT_TRUE(world.Logged(engine::LogType::Error, "Working cannot add procedure"));
    Finish("A");
    EXPECT_FLOAT_EQ(station.CompletionPercentage(), 1.f) << "the refused weight was not counted";
    EXPECT_EQ(started, std::vector<std::string>{"A"});

    // A finished procedure logs an error and does not run its Work again, so the list of started
    // names stays at one.
    byName["A"]->StartWork();
    EXPECT_TRUE(world.Logged(engine::LogType::Error, "Start a finished work."));
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(ProcedureTest, ProceduresThatFinishAtOnceRunTheWholeStationInsideStartWork) {
    for (int i = 0; i < 3; ++i) {
        auto p = std::make_shared<Procedure>(0);
        // The lambda holds a raw pointer because a shared one, stored inside the procedure it
        // points to, would keep that procedure alive for good.
        p->Work = [raw = p.get()] { raw->Completed(); };
        // The second procedure is parallel and joins the first one's group, while the third forms
        // a group of its own, so the station moves between groups inside the one StartWork call.
        station.Add(std::move(p), i == 1 ? AddProcedureType::Parallel : AddProcedureType::Serial);
    }
    station.StartWork();  // the station drops each group while its completion is still being raised
    EXPECT_EQ(workerCompleted, 1);
    EXPECT_FALSE(station.IsWorking());
    // Three weights of 0 would make the plain ratio 0 / 0, which is NaN.
    EXPECT_FALSE(std::isnan(station.CompletionPercentage()));
    EXPECT_FLOAT_EQ(station.CompletionPercentage(), 1.f) << "weightless procedures count one each";
}

}  // namespace
