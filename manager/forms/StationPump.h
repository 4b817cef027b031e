#pragma once

#include <QObject>

class QTimer;
class Station;

// Runs the station's main loop from the event loop: Timer1 (`FastLoop`, as
// often as the station's PollInterval asks), the idle hook (`AppIdle`, right
// before the event loop sleeps) and Timer2 (`ShowTime`, every second). After
// every turn it tells the window, which redraws what changed.
class StationPump : public QObject {
    Q_OBJECT
  public:
    StationPump(Station& station, QObject* parent);
    ~StationPump() override;

    void Start();
    // Timers off and the idle hook removed: the station turns no more.
    void Stop();

    // One poll step and the pending command; a menu command runs it at once.
    void FastLoop();
    void ShowTime();

    QTimer* Timer1() const { return timer1_; }

  signals:
    // After every turn of the loop.
    void Turned();
    // After the one-second step.
    void Ticked();

  private:
    void Idle();
    void FollowPollInterval();

    Station& station_;
    QTimer* timer1_ = nullptr;
    QTimer* timer2_ = nullptr;
    QMetaObject::Connection idleHook_;
    bool inFastLoop_ = false;
};
