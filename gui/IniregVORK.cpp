/*
 * Reads and writes the program settings through QSettings, either the user's native store or a
 * given INI file. TIniregVORK::Open picks the store on each call, and ReadSettings and
 * WriteSettings copy the inherited TInitializeVORK fields and both lists to and from it. Each list
 * is kept as a count plus numbered entries.
 */
#include "IniregVORK.h"

#include "base/Assert.h"

#include <QSettings>

namespace vork::gui {

// Asserts that the index is in range; at() is then used on a valid position.
QString TInitializeVORK::GetFile(int index) const {
  VORK_ASSERT(index >= 0 && index < FileCount());
  return FFiles.at(index);
}

QString TInitializeVORK::GetIconFile(int index) const {
  VORK_ASSERT(index >= 0 && index < IconFileCount());
  return FIconFiles.at(index);
}

TIniregVORK::TIniregVORK(QString programName, QString settingsFile)
    : Pprogramname(std::move(programName)), FSettingsFile(std::move(settingsFile)) {}

TIniregVORK::~TIniregVORK() = default;

// A non-empty settings file (as in tests) takes precedence; otherwise the fixed organisation and
// application names select the user's native settings.
std::unique_ptr<QSettings> TIniregVORK::Open() const {
  if (!FSettingsFile.isEmpty()) return std::make_unique<QSettings>(FSettingsFile, QSettings::IniFormat);
  return std::make_unique<QSettings>(QStringLiteral("Tarnwell Systems"), QStringLiteral("VORK"));
}

void TIniregVORK::ReadSettings() {
  VORK_ASSERT(!Pprogramname.isEmpty());
  auto s = Open();
  if (s->status() != QSettings::NoError) return; // the defaults stay
  // AutoDetect is stored as 0 or 1, and any non-zero value reads back as true. Each read falls
  // back to the current field value, so a missing key keeps the default.
  AutoDetect = s->value(QStringLiteral("AutoDetect"), AutoDetect ? 1 : 0).toInt() != 0;
  NumberOfNationalCards = s->value(QStringLiteral("NumberofNationalCards"), NumberOfNationalCards).toInt();
  NumberOfMBXCards = s->value(QStringLiteral("NumberofMBXCards"), NumberOfMBXCards).toInt();
  // The lists are cleared only once the store has opened without error, so a failed read keeps the
  // earlier entries.
  ClearLists();
  const int files = s->value(QStringLiteral("NumberOfFiles"), 0).toInt();
  for (int i = 0; i < files; ++i) {
    const QString text = s->value(QStringLiteral("Experiment%1").arg(i)).toString();
    // Empty entries are dropped, so a stored count of 3 with "Experiment1" empty leaves two files.
    if (!text.isEmpty()) AddFile(text);
  }
  OutputDirectory = s->value(QStringLiteral("OutputDirectory")).toString();
  DeviceDirectory = s->value(QStringLiteral("DeviceDirectory")).toString();
  ExperimentDirectory = s->value(QStringLiteral("ExperimentDirectory")).toString();
  BlockDirectory = s->value(QStringLiteral("BlockDirectory")).toString();
  const int icons = s->value(QStringLiteral("NumberOfIconFiles"), 0).toInt();
  for (int i = 0; i < icons; ++i) {
    const QString text = s->value(QStringLiteral("IconFileName%1").arg(i)).toString();
    if (!text.isEmpty()) AddIconFile(text);
  }
}

bool TIniregVORK::WriteSettings() {
  auto s = Open();
  // Returns false before writing anything when the store is read-only.
  if (!s->isWritable()) return false;
  s->setValue(QStringLiteral("AutoDetect"), AutoDetect ? 1 : 0);
  s->setValue(QStringLiteral("NumberofNationalCards"), NumberOfNationalCards);
  s->setValue(QStringLiteral("NumberofMBXCards"), NumberOfMBXCards);
  s->setValue(QStringLiteral("NumberOfFiles"), FileCount());
  // Entries are numbered from 0 to match the loops in ReadSettings.
  for (int i = 0; i < FileCount(); ++i) s->setValue(QStringLiteral("Experiment%1").arg(i), GetFile(i));
  s->setValue(QStringLiteral("OutputDirectory"), OutputDirectory);
  s->setValue(QStringLiteral("DeviceDirectory"), DeviceDirectory);
  s->setValue(QStringLiteral("ExperimentDirectory"), ExperimentDirectory);
  s->setValue(QStringLiteral("BlockDirectory"), BlockDirectory);
  s->setValue(QStringLiteral("NumberOfIconFiles"), IconFileCount());
  for (int i = 0; i < IconFileCount(); ++i) s->setValue(QStringLiteral("IconFileName%1").arg(i), GetIconFile(i));
  // sync flushes the values so that status reports any write error.
  s->sync();
  return s->status() == QSettings::NoError;
}

} // namespace vork::gui
