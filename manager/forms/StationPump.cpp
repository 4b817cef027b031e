#include "StationPump.h"

#include "engine/Station.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTimer>

namespace {

constexpr int kFastInterval = 5;
constexpr int kSecond = 1000;

// A message box or file dialog opened by a command runs an event loop of its
// own, in which the timers keep firing.
bool ModalBoxOpen() {
    return QApplication::activeModalWidget() != nullptr;
}

} // namespace

StationPump::StationPump(Station& station, QObject* parent) : QObject(parent), station_(station) {
    timer1_ = new QTimer(this);
    timer1_->setObjectName("Timer1");
    timer1_->setInterval(kFastInterval);
    connect(timer1_, &QTimer::timeout, this, &StationPump::FastLoop);
    timer2_ = new QTimer(this);
    timer2_->setObjectName("Timer2");
    timer2_->setInterval(kSecond);
    connect(timer2_, &QTimer::timeout, this, &StationPump::ShowTime);
}

StationPump::~StationPump() {
    Stop();
}

void StationPump::Start() {
    timer1_->start();
    timer2_->start();
    // The idle hook: right before the event loop sleeps. What runs here must
    // be cheap and must not schedule more work when nothing happened, or the
    // loop would never sleep.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        idleHook_ =
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &StationPump::Idle);
}

void StationPump::Stop() {
    timer1_->stop();
    timer2_->stop();
    if (idleHook_) disconnect(idleHook_);
}

void StationPump::Idle() {
    if (inFastLoop_ || ModalBoxOpen()) return;
    inFastLoop_ = true;
    station_.AppIdle();
    inFastLoop_ = false;
    FollowPollInterval();
    emit Turned();
}

void StationPump::FastLoop() {
    // Inside a command's message box the links are still read, so the
    // registers stay on line, but no second command starts inside the first.
    if (inFastLoop_) return;
    inFastLoop_ = true;
    if (ModalBoxOpen())
        station_.PollStep();
    else
        station_.FastLoop();
    inFastLoop_ = false;
    FollowPollInterval();
    emit Turned();
}

void StationPump::FollowPollInterval() {
    // 5 ms while anything goes on, slower while the registers only idle:
    // the link keeps what arrives meanwhile, and the machine sleeps.
    const int interval = static_cast<int>(station_.PollInterval().count());
    if (timer1_->interval() != interval) timer1_->setInterval(interval);
}

void StationPump::ShowTime() {
    station_.ShowTime();
    emit Ticked();
}
