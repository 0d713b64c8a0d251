// One program per user: the second start hands its file to the first and ends.

#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QUuid>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vork::test {
namespace {

// A random UUID per test keeps its lock and socket apart from other tests and from any running
// copy of the program.
QString UniqueKey() { return QStringLiteral("vork-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces); }

TEST(SingleInstance, OnlyTheFirstBecomesFirstAndReceivesTheHandOver) {
  const QString key = UniqueKey();
  gui::TSingleInstance first(key);
  ASSERT_TRUE(first.TryBecomeFirst());
  // The spy is attached after the first instance has taken the key, so it records only hand-overs
  // from later starts.
  QSignalSpy started(&first, &gui::TSingleInstance::StartedAgain);

  gui::TSingleInstance second(key);
  EXPECT_FALSE(second.TryBecomeFirst());
  EXPECT_TRUE(second.HandOver(QStringLiteral("/tmp/some experiment.vke")));
  // Waiting runs the event loop, which lets the first instance accept the connection and emit the
  // path.
  ASSERT_TRUE(started.wait(5000));
  EXPECT_EQ(started.at(0).at(0).toString(), QStringLiteral("/tmp/some experiment.vke"));

  gui::TSingleInstance third(key);
  EXPECT_FALSE(third.TryBecomeFirst());
  // An empty path is handed over too, and arrives as an empty string.
  EXPECT_TRUE(third.HandOver(QString()));
  // The second signal may already have arrived, in which case count() is 2 and wait() is skipped.
  // Otherwise wait() would block for yet another signal.
  ASSERT_TRUE(started.count() == 2 || started.wait(5000));
  EXPECT_TRUE(started.at(1).at(0).toString().isEmpty());
}

TEST(SingleInstance, TheProgramStartedASecondTimeHandsItsFileAsAnAbsolutePathAndEnds) {
  const QString key = UniqueKey();
  gui::TSingleInstance first(key);
  ASSERT_TRUE(first.TryBecomeFirst());
  QSignalSpy started(&first, &gui::TSingleInstance::StartedAgain);

  // Started from another folder with a name relative to it.
  QTemporaryDir elsewhere;
  ASSERT_TRUE(elsewhere.isValid());
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The child gets the test's key through VORK_INSTANCE_KEY and the offscreen platform, so it
  // needs no display.
  env.insert(QStringLiteral("VORK_INSTANCE_KEY"), key);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  program.setProcessEnvironment(env);
  program.setWorkingDirectory(elsewhere.path());
  program.start(QStringLiteral(VORK_PROGRAM), {QStringLiteral("handed over.vke")});
  ASSERT_TRUE(program.waitForStarted(10000));
  ASSERT_TRUE(started.wait(20000));
  // The relative name is resolved against the child's working directory, not this test's.
  EXPECT_EQ(started.at(0).at(0).toString(), QDir(elsewhere.path()).filePath(QStringLiteral("handed over.vke")));
  // After handing over, the child ends on its own with exit code 0.
  ASSERT_TRUE(program.waitForFinished(20000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
}

// Sets an environment variable for one test.
class TScopedEnv {
public:
  // Remembers whether the variable was set and its old value. A null value unsets the variable,
  // and the destructor restores the earlier state. FName is kept as a raw pointer, so the name
  // must outlive the object; string literals do.
  TScopedEnv(const char* name, const QByteArray& value) : FName(name), FHad(qEnvironmentVariableIsSet(name)), FOld(qgetenv(name)) {
    if (value.isNull()) qunsetenv(name);
    else qputenv(name, value);
  }
  ~TScopedEnv() {
    if (FHad) qputenv(FName, FOld);
    else qunsetenv(FName);
  }

private:
  const char* FName;
  bool FHad;
  QByteArray FOld;
};

TEST(SingleInstance, TheLockAndTheSocketLiveInTheUsersOwnRuntimeFolder) {
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  {
    // The inner scope restores XDG_RUNTIME_DIR before the second half of the test.
    TScopedEnv xdg("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString key = UniqueKey();
    gui::TSingleInstance first(key);
    ASSERT_TRUE(first.TryBecomeFirst());
    EXPECT_TRUE(QFile::exists(QDir(runtime.path()).filePath(key + ".lock")));
    EXPECT_TRUE(QFile::exists(QDir(runtime.path()).filePath(key + ".socket")));
    EXPECT_FALSE(QFile::exists(QDir::temp().filePath(key + ".lock")));
  }
  // Without $XDG_RUNTIME_DIR: a folder of this user that nobody else may enter, made on
  // first use; one that others may write into is refused.
  QTemporaryDir tmp;
  // QByteArray() is null, so this unsets XDG_RUNTIME_DIR for the rest of the test.
  TScopedEnv noXdg("XDG_RUNTIME_DIR", QByteArray());
  TScopedEnv tmpdir("TMPDIR", QFile::encodeName(tmp.path()));
  const QString folder = gui::TSingleInstance::RuntimeFolder();
  // Without XDG_RUNTIME_DIR the folder is vork-<uid> under TMPDIR, for example vork-1000 for uid
  // 1000.
  ASSERT_EQ(folder, QDir(tmp.path()).filePath(QStringLiteral("vork-%1").arg(::getuid())));
  // No group or other permission bit may be set on the folder.
  EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                                 QFile::WriteOther | QFile::ExeOther),
            QFileDevice::Permissions());
  // Opening the folder to others makes RuntimeFolder refuse it with an empty string, and LockPath
  // then returns empty as well.
  ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::WriteOther |
                                                QFile::ReadOther | QFile::ExeOther));
  EXPECT_TRUE(gui::TSingleInstance::RuntimeFolder().isEmpty());
  EXPECT_TRUE(gui::TSingleInstance::LockPath(UniqueKey()).isEmpty());
}

TEST(SingleInstance, AReceiverMayShowAMessageBoxWhileTheConnectionCloses) {
  const QString key = UniqueKey();
  gui::TSingleInstance first(key);
  ASSERT_TRUE(first.TryBecomeFirst());
  bool socketsGoneWhileShown = false;
  QString received;
  // The slot opens a modal box, running a nested event loop while the hand-over connection is
  // still closing.
  QObject::connect(&first, &gui::TSingleInstance::StartedAgain, &first, [&](const QString& path) {
    received = path;
    // The box's event loop sees the other side hang up; the socket must not be in use then.
    QTimer::singleShot(0, [&] {
      socketsGoneWhileShown = QTest::qWaitFor([&] { return first.findChildren<QLocalSocket*>().isEmpty(); }, 5000);
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
    });
    QMessageBox box(QMessageBox::Information, "VORK", "busy");
    box.exec();
  });
  // A temporary instance hands over and is destroyed at the end of the statement.
  ASSERT_TRUE(gui::TSingleInstance(key).HandOver(QStringLiteral("/tmp/x.vke")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty() && !QApplication::activeModalWidget(); }, 10000));
  EXPECT_TRUE(socketsGoneWhileShown);
  EXPECT_EQ(received, QStringLiteral("/tmp/x.vke"));
}

TEST(SingleInstance, ALockLeftByADeadProgramDoesNotBlockTheNextStart) {
  const QString key = UniqueKey();
  {
    // Leaving this scope destroys the instance. The next instance must then be able to become
    // first with the same key.
    gui::TSingleInstance gone(key);
    ASSERT_TRUE(gone.TryBecomeFirst());
  } // released as a program that ends does
  gui::TSingleInstance next(key);
  EXPECT_TRUE(next.TryBecomeFirst());
}

} // namespace
} // namespace vork::test
