#pragma once
// One program per user: the first start holds a lock file and listens on a local socket;
// a later start hands its file argument (possibly empty) to the first one and ends.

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

  // True when this process is the first instance (it now listens).
  bool TryBecomeFirst();
  // A later instance: hands path to the first one; true when it was delivered.
  bool HandOver(const QString& path, int timeoutMs = 5000);

  static QString DefaultKey();

signals:
  // The first instance received a start from a later one; path may be empty.
  void StartedAgain(const QString& path);

private:
  void Accept();
  QString FKey;
  std::unique_ptr<QLockFile> FLock;
  std::unique_ptr<QLocalServer> FServer;
};

} // namespace vork::gui
