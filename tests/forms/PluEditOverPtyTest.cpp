// The everyday job end to end: read a register, change two prices in the PLU
// editor, program the register, and the register holds the new prices.
#include "EmulatedShop.h"

#include "TEcrSel.h"
#include "TForm1.h"
#include "TPluEditForm.h"
#include "TPortsForm.h"
#include "sim/SampleShop.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Joins the emulated shop to gtest so that a real Station and its windows talk to the emulator
// through the link.
class PluEditOverPty : public EmulatedShop, public ::testing::Test {
  protected:
    // Spins the Qt event loop in 10 ms slices until the condition holds. It returns false if the
    // deadline passes first, and the tests turn that into a failed assertion.
    static bool PumpUntil(const std::function<bool()>& condition, int deadlineMs) {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > deadlineMs) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }
    // Column 2 is the price. Focus in, new text and then Return commits the value, and the test
    // checks that it reaches the image at once.
    static void TypePrice(TPluEditForm* form, int row, const char* price) {
        QWidget* field = form->Field(row, 2);
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(field, &in);
        static_cast<QLineEdit*>(field)->setText(price);
        QTest::keyClick(field, Qt::Key_Return);
    }
};

TEST_F(PluEditOverPty, EditedPricesReachTheRegister) {
    // Register 1 starts from the sample shop's memory and signs on at power-up. The station is
    // built only after the ports are written.
    StartEmulator(SignOnAtPowerUp({vemo::sim::SampleShop::registerMemory(1)}), Timing{});
    ASSERT_TRUE(portsWritten);
    station = std::make_unique<Station>(folder.Dir(), folder.Dir(), ui, link, clock);
    {
        TForm1 form1(*station);
        TPortsForm portsForm(*station);
        TEcrSel ecrSel(*station, &form1);
        form1.SetForms(&portsForm, &ecrSel);
        form1.show();
        ASSERT_TRUE(PumpUntil([&] { return station->Online(1); }, 15000));
        ASSERT_TRUE(PumpUntil([&] { return Idle() && station->requestList().Empty(); }, 15000));
        // The emulator's plus[0] is PLU 1, which is image Plus[1]. It must differ from 4321 so
        // that the final check proves a change.
        const int32_t oldFirst = emulator->memory(1).plus[0].price;
        ASSERT_NE(oldFirst, 4321);

        form1.Action("Plu1")->trigger();
        TPluEditForm* form = form1.PluEditForm();
        ASSERT_NE(form, nullptr);
        TypePrice(form, 1, "4321");
        TypePrice(form, 2, "98765");
        EXPECT_EQ(station->image().Plus[1].Price, 4321);
        EXPECT_EQ(station->image().Plus[2].Price, 98765);
        ASSERT_TRUE(ui.infos.empty()) << ui.infos.front();
        ASSERT_TRUE(form->close());

        // Configure > PLU, as the operator does it.
        ui.answers = {true};
        form1.Action("PLU4")->trigger();
        ASSERT_TRUE(ecrSel.isVisible());
        ecrSel.PasswordEdit()->setText("0");
        // setText does not emit textEdited, so the signal is raised by hand to enable OK as typing
        // would.
        emit ecrSel.PasswordEdit()->textEdited("0");
        ASSERT_TRUE(ecrSel.OkButton()->isEnabled());
        ecrSel.OkButton()->click();
        ASSERT_TRUE(PumpUntil([&] { return station->ProgActive(); }, 5000));
        // Programming must start within 5 s and end within 60 s before the register's memory is
        // checked.
        ASSERT_TRUE(PumpUntil([&] { return !station->ProgActive(); }, 60000));
        EXPECT_EQ(emulator->memory(1).plus[0].price, 4321);
        EXPECT_EQ(emulator->memory(1).plus[1].price, 98765);
    }
}

} // namespace
