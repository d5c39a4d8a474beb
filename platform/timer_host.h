// Stands in for SetTimer / KillTimer / WM_TIMER of one window: Set(id, ms) starts or replaces
// that id's timer, Kill of an unknown id is harmless, and each tick calls the handler with
// the id on the UI thread. Set and Kill may be called from any thread.
#pragma once

#include <QObject>
#include <functional>
#include <map>

class QTimer;

namespace platform {

class TimerHost : public QObject {
    Q_OBJECT
public:
    explicit TimerHost(std::function<void(int)> onTimer, QObject* parent = nullptr);
    ~TimerHost() override;

    void Set(int id, int periodMs);
    void Kill(int id);
    void KillAll();
    bool IsSet(int id) const;

private:
    void SetOnUi(int id, int periodMs);
    void KillOnUi(int id);

    std::function<void(int)> onTimer_;
    std::map<int, QTimer*> timers_;
};

}  // namespace platform
