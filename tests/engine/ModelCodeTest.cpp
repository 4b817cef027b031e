/*
 * Checks which register's model ends up in the shared image when two registers of different models
 * are online. The first sign-on's type read sets the model, a later sign-on leaves it as it is,
 * and a read of a register leaves that register's model in place. The fixture answers a type read
 * with three dumps and starts a department read for one register alone.
 */
#include "DumpBytes.h"
#include "StationFixture.h"

#include "engine/CommandCode.h"
#include "engine/ReaderPhase.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Two registers of different models on one station. Whichever signs on
// first has its type read; a read of the other must still end with that
// register's own model in the image, since the model code decides how a
// data file saved from it is programmed later.
struct ShopRegister {
    // The register number, which is also the index into the station's per-register contexts.
    int ecr;
    // The sign-on message delivered for this register. It carries the model code the test expects.
    const char* identification;
    const char* modelCode;
    // Written into byte 27 of the type data, and used to size the department dump as deptCount ×
    // 32 bytes.
    int deptCount;
};

constexpr ShopRegister First{1, "!TILL ONE     05-0B   ", "05", 8};
constexpr ShopRegister Second{2, "!TILL TWO     08-1A   ", "08", 16};

class ModelCode : public StationFixture, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        StationFixture::SetUp();
        StartStation();
    }

    // The three dumps of a type read, after its requests were sent.
    void AnswerTypeRead(const ShopRegister& r) {
        // The register must already be in the type-options phase. Each Ready sends one outstanding
        // request until requestsTotal reaches 0.
        ASSERT_EQ(station->Context(r.ecr).transferState, ReaderPhase::TypeOptions);
        while (station->Context(r.ecr).requestsTotal != 0)
            Ready(r.ecr);
        // The dumps of a type read come in a fixed order: 700 bytes, then 40 bytes of type data,
        // then 300 bytes.
        Dump(r.ecr, std::string(700, '\0'));
        // In the type data, byte 27 holds the department count and bytes 28 and 29 hold 1500
        // little-endian. The remaining set bytes are fixed values that the test does not check.
        std::string type(40, '\0');
        type[2] = 5;
        type[27] = static_cast<char>(r.deptCount);
        PutInt(type, 28, 1500, 2);
        type[31] = 5;
        type[32] = 12;
        Dump(r.ecr, type);
        Dump(r.ecr, std::string(300, '\0'));
    }

    // Clears the other registers and makes this one both the only selected register and the first,
    // then dispatches the department read at once.
    void ReadDepartmentsOf(int ecr) {
        auto& selection = station->selection();
        selection.selectedEcr.Fill(false);
        selection.selectedEcr[ecr] = true;
        selection.firstSelectedEcr = ecr;
        station->QueueCommand(Command::GetDepartments);
        station->DispatchCommand();
    }
};

// The parameter decides which register signs on first. When register 2 signs on first, register 1
// has had no type read, so its department read starts with one (answered at the `if`) before the
// departments phase.
TEST_P(ModelCode, AReadLeavesTheReadRegistersModelInTheImage) {
    const bool firstSignsOnFirst = GetParam();
    const ShopRegister& early = firstSignsOnFirst ? First : Second;
    const ShopRegister& late = firstSignsOnFirst ? Second : First;
    Deliver(early.ecr, early.identification);
    AnswerTypeRead(early);
    Deliver(late.ecr, late.identification);
    ASSERT_TRUE(station->Online(First.ecr));
    ASSERT_TRUE(station->Online(Second.ecr));
    EXPECT_EQ(station->image().Model.ModelCode, early.modelCode)
        << "another register's sign-on changed it";

    ReadDepartmentsOf(First.ecr);
    if (!firstSignsOnFirst) AnswerTypeRead(First);
    ASSERT_EQ(station->Context(First.ecr).transferState, ReaderPhase::Departments);
    while (station->Context(First.ecr).requestsTotal != 0)
        Ready(First.ecr);
    // The department dump is deptCount records of 32 bytes each, here 8 × 32 = 256.
    Dump(First.ecr, std::string(static_cast<std::size_t>(First.deptCount) * 32, '\0'));

    EXPECT_FALSE(station->DumpActive());
    EXPECT_EQ(station->monitor().Line(MonitorLine::TransferStatus), "DUMP Completed ");
    EXPECT_EQ(station->image().Model.ModelCode, First.modelCode);
    EXPECT_EQ(station->image().Model.DeptCount, First.deptCount);
}

// Names the two instances after the register that signs on first.
INSTANTIATE_TEST_SUITE_P(BothOrdersOfSignOn, ModelCode, ::testing::Bool(), [](const auto& info) {
    return info.param ? "RegisterOneFirst" : "RegisterTwoFirst";
});

// Register 1 signs on second, so its department read begins with a type read. Answering "G" after
// one Ready ends both reads: the dump stops, the register goes idle, register 1 is reported and
// the request list is emptied.
TEST_F(ModelCode, ARefusedTypeReadTakesTheWaitingReadAlong) {
    Deliver(Second.ecr, Second.identification);
    AnswerTypeRead(Second);
    Deliver(First.ecr, First.identification);
    ReadDepartmentsOf(First.ecr);
    ASSERT_EQ(station->Context(First.ecr).transferState, ReaderPhase::TypeOptions);
    Ready(First.ecr);
    Deliver(First.ecr, "G");
    EXPECT_FALSE(station->DumpActive());
    EXPECT_EQ(station->Context(First.ecr).transferState, ReaderPhase::Idle);
    ASSERT_FALSE(ui.infos.empty());
    EXPECT_EQ(ui.infos.back(), "Error on ECR : 1. ");
    EXPECT_TRUE(station->requestList().Empty());
    // The model stays the one that was read.
    EXPECT_EQ(station->image().Model.ModelCode, Second.modelCode);
}

} // namespace
