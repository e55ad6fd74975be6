#pragma once
// Where the main window keeps the language set in force. The window thread applies a
// language by swapping in a new set; a part takes the set in force when its work starts
// (from any thread) and keeps it, so the swap never changes a text under work that is going.
#include "compose/LanguageSet.h"

#include <functional>
#include <mutex>
#include <utility>

// Where a part that outlives a language change (a length limit on an edit, for one) finds
// the set in force each time it speaks: the main window's current language, or a dialog's
// own set.
using LanguageSource = std::function<SharedLanguage()>;

class CurrentLanguage {
public:
  // Starts with set; by default the built-in Russian texts, no transliteration.
  explicit CurrentLanguage(SharedLanguage set = std::make_shared<const LanguageSet>());
  CurrentLanguage(const CurrentLanguage &) = delete;
  CurrentLanguage &operator=(const CurrentLanguage &) = delete;

  SharedLanguage set() const;
  // The message texts of the set in force; they keep their set alive.
  std::shared_ptr<const LangConstants> texts() const;
  void replace(SharedLanguage set);
  // Makes lang the language in force: a new set of its files (LanguageSet::load), the
  // placeholder table of the set in force carried over, swapped in. Returns the new set.
  SharedLanguage apply(const QString &lang);
  // The set in force at each call, for as long as this object lives.
  LanguageSource source() const {
    return [this] { return set(); };
  }

private:
  mutable std::mutex mutex_;
  SharedLanguage set_;
};
