#pragma once
// One program per user: the first start holds a lock file and listens on a local socket;
// a later start hands its file argument (possibly empty) to the first one and ends. Both
// live in the user's own runtime folder, where no other user can create or replace them.

#include <QLockFile>
#include <QLocalServer>
#include <QObject>
#include <memory>

namespace vork::gui {

class TSingleInstance : public QObject {
  Q_OBJECT
public:
  // key names the instance ("VORK Program" plus the user for the program itself).
  explicit TSingleInstance(const QString& key, QObject* parent = nullptr);
  ~TSingleInstance() override;

  // True when this process is the first instance (it now listens). Also true, without a
  // guard, when no private folder can be had: a second copy is better than none.
  bool TryBecomeFirst();
  // A later instance: hands path to the first one, made absolute against this process's
  // working directory; true when it was delivered.
  bool HandOver(const QString& path, int timeoutMs = 5000);

  static QString DefaultKey();
  // $XDG_RUNTIME_DIR when it is a folder of this user; otherwise a folder of this user
  // under the temporary folder, created with mode 0700 and refused when someone else owns
  // it or may write into it. Empty when there is none.
  static QString RuntimeFolder();
  // Where the lock file and the socket of key live (empty without a runtime folder).
  static QString LockPath(const QString& key);
  static QString SocketPath(const QString& key);

signals:
  // The first instance received a start from a later one; path may be empty. Emitted from
  // the event loop after the request has been read whole and its socket let go, so that a
  // receiver may open message boxes.
  void StartedAgain(const QString& path);

private:
  void Accept();
  QString FKey;
  std::unique_ptr<QLockFile> FLock;
  QLocalServer* FServer = nullptr; // a child: its connections are found among ours
};

} // namespace vork::gui
