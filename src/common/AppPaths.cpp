#include "common/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString &overridden() {
  static QString dir;
  return dir;
}

// Each part of relative under base, matched regardless of case where it is not found as given.
QString findUnder(const QString &base, const QString &relative) {
  const QStringList parts = relative.split('/', Qt::SkipEmptyParts);
  QString path = QDir(base).path();
  for (const QString &part : parts) {
    QString match = part;
    if (!QFileInfo::exists(QDir(path).filePath(part))) {
      const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
      for (const QString &entry : entries)
        if (entry.compare(part, Qt::CaseInsensitive) == 0) {
          match = entry;
          break;
        }
    }
    path = QDir(path).filePath(match);
  }
  return path;
}
} // namespace

namespace app_paths {

QString executableDir() {
  if (!overridden().isEmpty())
    return overridden();
  return QCoreApplication::applicationDirPath();
}

void overrideExecutableDir(const QString &dir) {
  overridden() = dir;
}

QString besideExecutable(const QString &relative) {
  return QDir(executableDir()).filePath(relative);
}

QString findBesideExecutable(const QString &relative) {
  return findUnder(executableDir(), relative);
}

QString dataDir() {
  const QDir beside(executableDir());
  if (beside.exists(QStringLiteral("langs")))
    return beside.path();
  const QString installed = QDir::cleanPath(beside.filePath(QStringLiteral("../share/brisklane")));
  return QFileInfo(installed).isDir() ? installed : beside.path();
}

QString dataFile(const QString &relative) {
  return QDir(dataDir()).filePath(relative);
}

QString findDataFile(const QString &relative) {
  return findUnder(dataDir(), relative);
}

QString settingsFile() {
  const QString beside = besideExecutable(QStringLiteral("kyv.ini"));
  // An installed program's folder belongs to the system: each user keeps a file of their own.
  if (QFileInfo(executableDir()).isWritable())
    return beside;
  const QDir config(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  // Made here, so that the first setting stored finds its folder.
  config.mkpath(QStringLiteral("Brisklane"));
  return config.filePath(QStringLiteral("Brisklane/kyv.ini"));
}

} // namespace app_paths
