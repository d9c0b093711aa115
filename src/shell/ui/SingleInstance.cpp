#include "shell/ui/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace zud::ui {

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent), lock_(folder), name_(channelName(folder)) {}

QString SingleInstance::channelName(const QString &folder) {
    const QByteArray path = QDir(folder).canonicalPath().toUtf8();
    return QStringLiteral("zudmantel-") +
           QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(24));
}

SingleInstance::Start SingleInstance::start(std::function<void()> onActivate) {
    onActivate_ = std::move(onActivate);
    if (lock_.tryLock()) {
        listen();
        return Start::First;
    }
    // A program that holds the lock listens from its first instant; nobody answering
    // means the creation tool holds it (or a program not yet listening: it is running all the same).
    if (!lock_.holder().isEmpty() && notifyRunning())
        return Start::AlreadyRunning;
    return Start::Refused;
}

bool SingleInstance::notifyRunning() {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(500))
        return false;
    socket.write("activate\n");
    socket.waitForBytesWritten(500);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        // A channel left behind by a program that crashed (we hold the lock: nobody else uses it).
        QLocalServer::removeServer(name_);
        if (!server_->listen(name_))
            return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = server_->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            if (onActivate_)
                onActivate_();
        }
    });
    return true;
}

} // namespace zud::ui
