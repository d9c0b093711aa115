#pragma once
// One running program per installation folder. The first thing a start does is take
// the installation lock (storage::InstallLock) and listen on a local channel; a later
// start finds the lock held, asks the running program to come to the front and ends.
// The lock is held until the program ends, so the creation tool leaves the files alone.
#include "storage/InstallLock.h"

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

namespace zud::ui {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `folder`: the program's folder; the channel name is derived from it.
    explicit SingleInstance(const QString &folder, QObject *parent = nullptr);
    static QString channelName(const QString &folder);

    enum class Start {
        First,          // the lock is ours and the channel listens
        AlreadyRunning, // a running program holds it and was asked to come to the front
        Refused,        // held by another process (the creation tool): refusalText() says so
    };
    // Takes the lock and starts listening; `onActivate` runs when a later start knocks.
    Start start(std::function<void()> onActivate);
    // After Start::Refused: the French message for the Dialogs box.
    QString refusalText() const { return lock_.programRefusalText(); }

private:
    bool notifyRunning();
    bool listen();

    storage::InstallLock lock_;
    QString name_;
    QLocalServer *server_ = nullptr;
    std::function<void()> onActivate_;
};

} // namespace zud::ui
