/*
 * Builds language sets that are never changed afterwards. load reads a language's file, texts and
 * transliteration table and collects what is wrong with them. withPlaceholders copies a set with
 * another placeholder table.
 */
#include "compose/LanguageSet.h"

#include <QDir>

SharedLanguage LanguageSet::load(const QString &lang, const TMasNameValue &placeholders) {
  auto set = std::make_shared<LanguageSet>();
  set->name = lang;
  set->file = langFile(lang);
  set->texts = LoadLangConst(*set->file);
  set->placeholders = placeholders;
  // Described in the texts just read, so the operator reads them in the language applied.
  if (const TextFileProblem problem = langFileProblem(lang); !problem.ok())
    set->problems << GetIniText(set->texts.stLangFile)
                         .arg(QDir::toNativeSeparators(langFilePath(lang)), problem.describe(set->texts));
  // LoadTranslit does not throw for a refused file; its refusal is recorded among the problems
  // instead.
  set->translit = LoadTranslit(lang, set->texts);
  if (!set->translit.usable())
    set->problems << set->translit.refusal();
  return set;
}

SharedLanguage LanguageSet::withPlaceholders(const TMasNameValue &table) const {
  // The copy shares the parsed language file through the shared pointer.
  auto set = std::make_shared<LanguageSet>(*this);
  set->placeholders = table;
  return set;
}
