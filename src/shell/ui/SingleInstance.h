#pragma once
// One running program per installation folder: a second start asks the running one
// to come to the front and ends.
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

    // True when another instance answered (and was asked to come to the front).
    bool notifyRunning();
    // Starts listening; `onActivate` runs when a later start knocks.
    bool listen(std::function<void()> onActivate);

private:
    QString name_;
    QLocalServer *server_ = nullptr;
    std::function<void()> onActivate_;
};

} // namespace zud::ui
