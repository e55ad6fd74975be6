#include "data/OptionsRow.h"

#include "common/IniFile.h"
#include "data/DataSet.h"
#include "data/Transaction.h"

#include <QFile>
#include <QScopeGuard>

bool OptionsRow::pending() const {
  return options_.isEditing();
}

void OptionsRow::enterEdit() {
  if (options_.isOpen() && !options_.isEditing())
    options_.edit(); // on an empty table this appends the row instead
}

void OptionsRow::cancelQuietly() {
  try {
    if (options_.isOpen())
      options_.cancel();
  } catch (const AppError &) {
    // nothing more can be undone
  }
}

void OptionsRow::store() {
  options_.post();
  // Runs, the test message and the refresh read the options on transactions of their own:
  // they see the row once it is committed. Retaining keeps the data sets of the transaction
  // open.
  options_.transaction().commitRetaining();
}

void OptionsRow::leave() {
  if (!options_.isEditing())
    return;
  try {
    store();
  } catch (const AppError &) {
    cancelQuietly();
  }
}

bool OptionsRow::save() {
  if (!options_.isEditing())
    return false;
  try {
    store();
    options_.edit();
    return true;
  } catch (const AppError &) {
    cancelQuietly();
    return false;
  }
}

void OptionsRow::saveGateway(const QString &login, const QString &password) {
  saveColumns({{QStringLiteral("SHLOGIN"), login}, {QStringLiteral("SHPASSWORD"), password}});
}

void OptionsRow::saveColumns(const QList<std::pair<QString, QVariant>> &columns) {
  if (!options_.isOpen())
    return;
  const auto browse = qScopeGuard([this] { cancelQuietly(); });
  if (!options_.isEditing())
    options_.edit();
  for (const auto &[column, value] : columns)
    options_.setValue(column, value);
  store();
  options_.edit();
}

bool OptionsRow::chooseLogFile(const QString &chosen) {
  if (!options_.isOpen())
    return false;
  try {
    if (!options_.isEditing())
      options_.edit();
    const QString name = chosen + QStringLiteral(".txt");
    options_.setValue(QStringLiteral("LOGFILE"), name);
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      cancelQuietly();
      return false;
    }
    file.close();
    store();
    return true;
  } catch (const AppError &) {
    cancelQuietly();
    return false;
  }
}

void OptionsRow::storeLanguage(const QString &iniPath, const QString &language) {
  IniFile(iniPath).writeString(QStringLiteral("params"), QStringLiteral("Lang"), language);
}
