#include "SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

namespace vork::gui {

namespace {

// A hand-over is one path and a newline; anything longer is not from a VORK start.
constexpr qint64 kMaxRequest = 64 * 1024;

// A folder that only this user can reach: ours, a real folder (not a link), no access for
// group or others.
bool PrivateFolder(const QByteArray& path) {
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

} // namespace

TSingleInstance::TSingleInstance(const QString& key, QObject* parent) : QObject(parent), FKey(key) {}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::DefaultKey() {
  // Tests and side-by-side installations choose their own key.
  if (const QString key = qEnvironmentVariable("VORK_INSTANCE_KEY"); !key.isEmpty()) return key;
  return QStringLiteral("VORK Program");
}

QString TSingleInstance::RuntimeFolder() {
  if (const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR"); !xdg.isEmpty()) {
    struct stat st {};
    if (::stat(xdg.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid())
      return QFile::decodeName(xdg);
  }
  const QByteArray folder = QFile::encodeName(QDir::tempPath()) + "/vork-" + QByteArray::number(::getuid());
  // mkdir either makes the folder ours with 0700 or fails because something is there; what
  // is there is used only when it passes the same test.
  ::mkdir(folder.constData(), 0700);
  return PrivateFolder(folder) ? QFile::decodeName(folder) : QString();
}

QString TSingleInstance::LockPath(const QString& key) {
  const QString folder = RuntimeFolder();
  return folder.isEmpty() ? QString() : QDir(folder).filePath(key + QStringLiteral(".lock"));
}

QString TSingleInstance::SocketPath(const QString& key) {
  const QString folder = RuntimeFolder();
  return folder.isEmpty() ? QString() : QDir(folder).filePath(key + QStringLiteral(".socket"));
}

bool TSingleInstance::TryBecomeFirst() {
  const QString lockPath = LockPath(FKey);
  if (lockPath.isEmpty()) {
    qWarning("VORK: no private runtime folder; running without the single-instance guard");
    return true;
  }
  // The lock file is the mutex; the socket only carries the hand-over. A stale lock of a
  // crashed program is taken over by QLockFile itself.
  FLock = std::make_unique<QLockFile>(lockPath);
  FLock->setStaleLockTime(0);
  if (!FLock->tryLock(0)) {
    FLock.reset();
    return false;
  }
  const QString socketPath = SocketPath(FKey);
  QLocalServer::removeServer(socketPath); // a socket left by a crashed first instance
  FServer = new QLocalServer(this);
  FServer->setSocketOptions(QLocalServer::UserAccessOption);
  connect(FServer, &QLocalServer::newConnection, this, &TSingleInstance::Accept);
  FServer->listen(socketPath);
  return true;
}

bool TSingleInstance::HandOver(const QString& path, int timeoutMs) {
  const QString socketPath = SocketPath(FKey);
  if (socketPath.isEmpty()) return false;
  // The first instance has its own working directory: a relative name means nothing there.
  const QString absolute = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
  // The first instance may still be starting: retry until its server listens.
  QDeadlineTimer deadline(timeoutMs);
  while (true) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (socket.waitForConnected(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) {
      const QByteArray data = QFile::encodeName(absolute) + '\n';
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
    // The request is taken off the socket whole and the socket let go before anyone hears
    // of it: the receiver may show message boxes, whose event loops would otherwise delete
    // the socket under its own signal.
    auto take = [this, socket] {
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxRequest) {
          socket->disconnect(this);
          socket->abort();
          socket->deleteLater();
        }
        return;
      }
      QByteArray line = socket->readLine();
      line.chop(1); // the newline; blanks belong to the name
      const QString path = QFile::decodeName(line);
      socket->disconnect(this);
      socket->deleteLater();
      QMetaObject::invokeMethod(this, [this, path] { emit StartedAgain(path); }, Qt::QueuedConnection);
    };
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, take);
    if (socket->bytesAvailable() > 0) take();
  }
}

} // namespace vork::gui
