#pragma once
// The texts of the interface language as the whole program uses them at one moment: the
// language's name, its parsed language file, the message texts of its [Constant] section,
// its transliteration table and the placeholder table. A set never changes once made:
// applying a language makes a new one and swaps it in where the main window keeps it
// (CurrentLanguage), while whatever started with the old set (a run, a refresh, an open
// dialog) keeps that one to its end, whole.
#include "common/IniFile.h"
#include "common/LangConstants.h"
#include "common/MasNameValue.h"
#include "compose/Translit.h"

#include <QString>
#include <QStringList>

#include <memory>

struct LanguageSet;
using SharedLanguage = std::shared_ptr<const LanguageSet>;

struct LanguageSet {
  QString name = QStringLiteral("Russian");
  // The language file; the built-in Russian file where the language's own cannot be used.
  std::shared_ptr<const IniFile> file = builtinLangFile();
  LangConstants texts;
  TranslitTable translit; // empty (changing nothing) until a file is loaded; may be refused
  // The placeholder table comes from the field descriptors, not from the language: a new
  // set carries over the table of the set it replaces.
  TMasNameValue placeholders;
  // What is wrong with the language's files (a language file that cannot be used, a
  // transliteration file missing or refused), in the set's own texts; empty when none.
  QStringList problems;

  // Reads the language file and the transliteration file of lang. A file that cannot be
  // used leaves the built-in texts, or a refused table, and says so in problems.
  static SharedLanguage load(const QString &lang, const TMasNameValue &placeholders = {});
  // This set with another placeholder table.
  SharedLanguage withPlaceholders(const TMasNameValue &table) const;

  // One value of the language file; empty when the section or key is missing.
  QString text(const QString &section, const QString &key) const { return file->readString(section, key); }
};
