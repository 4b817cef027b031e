#pragma once

#include "StationFixture.h"

#include "TEcrSel.h"
#include "TForm1.h"
#include "TPortsForm.h"

#include <QApplication>
#include <QElapsedTimer>

#include <functional>
#include <memory>

// The station over a scripted link, with its three windows as the program
// makes them.
class WindowFixture : public StationFixture {
  protected:
    void OpenWindows() {
        station = std::make_unique<Station>(folder.Dir(), folder.Dir(), ui, link, clock);
        form1 = std::make_unique<TForm1>(*station);
        portsForm = std::make_unique<TPortsForm>(*station);
        ecrSel = std::make_unique<TEcrSel>(*station, form1.get());
        form1->SetForms(portsForm.get(), ecrSel.get());
        form1->show();
        link.written.clear();
    }

    void TearDown() override {
        ecrSel.reset();
        portsForm.reset();
        form1.reset();
    }

    // Runs the event loop (and so the window's timers) until the condition
    // holds or the deadline passes.
    static bool PumpUntil(const std::function<bool()>& condition, int deadlineMs = 3000) {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > deadlineMs) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TPortsForm> portsForm;
    std::unique_ptr<TEcrSel> ecrSel;
};
