#include "SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QThread>

namespace vork::gui {

TSingleInstance::TSingleInstance(const QString& key, QObject* parent) : QObject(parent), FKey(key) {}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::DefaultKey() {
  // Tests and side-by-side installations choose their own key.
  if (const QString key = qEnvironmentVariable("VORK_INSTANCE_KEY"); !key.isEmpty()) return key;
  QString user = qEnvironmentVariable("USER");
  if (user.isEmpty()) user = QStringLiteral("user");
  return QStringLiteral("VORK Program-") + user;
}

bool TSingleInstance::TryBecomeFirst() {
  // The lock file is the mutex; the socket only carries the hand-over. A stale lock of a
  // crashed program is taken over by QLockFile itself.
  FLock = std::make_unique<QLockFile>(QDir::temp().filePath(FKey + QStringLiteral(".lock")));
  FLock->setStaleLockTime(0);
  if (!FLock->tryLock(0)) {
    FLock.reset();
    return false;
  }
  QLocalServer::removeServer(FKey); // a socket left by a crashed first instance
  FServer = std::make_unique<QLocalServer>();
  FServer->setSocketOptions(QLocalServer::UserAccessOption);
  connect(FServer.get(), &QLocalServer::newConnection, this, &TSingleInstance::Accept);
  FServer->listen(FKey);
  return true;
}

bool TSingleInstance::HandOver(const QString& path, int timeoutMs) {
  // The first instance may still be starting: retry until its server listens.
  QDeadlineTimer deadline(timeoutMs);
  while (true) {
    QLocalSocket socket;
    socket.connectToServer(FKey);
    if (socket.waitForConnected(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) {
      const QByteArray data = path.toUtf8() + '\n';
      socket.write(data);
      const bool ok = socket.waitForBytesWritten(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
      socket.disconnectFromServer();
      if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(1000);
      return ok;
    }
    if (deadline.hasExpired()) return false;
    QThread::msleep(50); // polling a server that is not up yet; no result depends on it
  }
}

void TSingleInstance::Accept() {
  while (QLocalSocket* socket = FServer->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) return;
      const QString path = QString::fromUtf8(socket->readLine()).trimmed();
      emit StartedAgain(path);
    });
  }
}

} // namespace vork::gui
