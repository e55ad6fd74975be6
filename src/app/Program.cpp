#include "app/Program.h"

#include "app/TFMain.h"
#include "common/AppPaths.h"
#include "common/Dialogs.h"
#include "common/IniFile.h"
#include "common/LangConstants.h"
#include "data/Attachment.h"
#include "data/DatabaseError.h"
#include "data/DbSettings.h"
#include "data/SchemaUpgrade.h"
#include "data/TDModule.h"
#include "gui/base/RowDialogs.h"

Program::Program(Dialogs &dialogs) : dialogs_(dialogs) {}

Program::~Program() {
  window_.reset();
  rowDialogs_.reset();
  data_.reset();
}

bool Program::start() {
  // The main window has not loaded its texts yet: the start-up messages take the language
  // kyv.ini names (built-in texts where its file fails).
  language_.replace(LanguageSet::load(
      IniFile(app_paths::settingsFile()).readString("params", "Lang", "Russian")));
  const auto texts = language_.texts();
  const QString location = dbNameSetting();
  if (location.trimmed().isEmpty()) {
    startupError(GetIniText(texts->stNoDatabase).arg(dbNameSettingFile()), QString());
    return false;
  }
  data_ = std::make_unique<TDModule>();
  try {
    // A database of an older version gets the tables and columns this one needs, once,
    // before the data sets select them.
    {
      Attachment db;
      db.open(location, dbLoginSetting());
      SchemaUpgrade::apply(db);
    }
    data_->openAt(location, dbLoginSetting());
  } catch (const SchemaUpgradeRefused &e) {
    startupError(GetIniText(texts->stJournalMissing).arg(location), e.text());
    data_.reset();
    return false;
  } catch (const DatabaseError &e) {
    const QString &explanation = e.isOpenElsewhere() ? texts->stDbInUse : texts->stDbOpen;
    startupError(GetIniText(explanation).arg(location), e.text());
    data_.reset();
    return false;
  }
  // The row rules hold for the whole run, whichever pages exist.
  rowDialogs_ = std::make_unique<RowDialogs>(*data_, dialogs_, language_);
  window_ = std::make_unique<TFMain>(dialogs_, language_, data_.get(), rowDialogs_.get());
  return true;
}

void Program::startupError(const QString &explanation, const QString &engineText) {
  // The engine's own words stay below the explanation, for whoever has to look further.
  const QString text = engineText.isEmpty() ? explanation : explanation + QStringLiteral("\n\n") + engineText;
  dialogs_.message(language_.texts()->stError, text, Dialogs::Icon::Error);
}
