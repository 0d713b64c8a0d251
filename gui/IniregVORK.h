#pragma once
// The program settings: the record (TInitializeVORK) and its storage (TIniregVORK) in
// QSettings under the organisation "Tarnwell Systems", application "VORK", with the value
// names the program has always used.

#include <QString>
#include <QStringList>
#include <memory>

class QSettings;

namespace vork::gui {

class TInitializeVORK {
public:
  virtual ~TInitializeVORK() = default;

  int NumberOfMBXCards = 1;
  int NumberOfNationalCards = 1;
  bool AutoDetect = true;
  QString OutputDirectory;
  QString DeviceDirectory;
  QString ExperimentDirectory;
  QString BlockDirectory;

  // Reopen entries, each exactly the caption of its menu item ("&" + position + " " + path).
  void AddFile(const QString& text) { FFiles.append(text); }
  QString GetFile(int index) const;
  int FileCount() const { return static_cast<int>(FFiles.size()); }
  // Icon files of the Edit Experiment Block dialog.
  void AddIconFile(const QString& text) { FIconFiles.append(text); }
  QString GetIconFile(int index) const;
  int IconFileCount() const { return static_cast<int>(FIconFiles.size()); }

protected:
  void ClearLists() {
    FFiles.clear();
    FIconFiles.clear();
  }

private:
  QStringList FFiles;
  QStringList FIconFiles;
};

class TIniregVORK : public TInitializeVORK {
public:
  // programName: the program file (for the file association); settingsFile: empty for the
  // user's settings, or an INI file (tests).
  explicit TIniregVORK(QString programName, QString settingsFile = {});
  ~TIniregVORK() override;

  virtual void ReadSettings();
  virtual bool WriteSettings();

  QString Pprogramname;

private:
  std::unique_ptr<QSettings> Open() const;
  QString FSettingsFile;
};

} // namespace vork::gui
