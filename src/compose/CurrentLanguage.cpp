#include "compose/CurrentLanguage.h"

CurrentLanguage::CurrentLanguage(SharedLanguage set) : set_(std::move(set)) {}

SharedLanguage CurrentLanguage::set() const {
  std::lock_guard lock(mutex_);
  return set_;
}

std::shared_ptr<const LangConstants> CurrentLanguage::texts() const {
  SharedLanguage in = set();
  const LangConstants *texts = &in->texts;
  return {std::move(in), texts};
}

SharedLanguage CurrentLanguage::apply(const QString &lang) {
  // Read outside the lock: the files may take a while, and readers must not wait on them.
  SharedLanguage made = LanguageSet::load(lang, set()->placeholders);
  replace(made);
  return made;
}

void CurrentLanguage::replace(SharedLanguage set) {
  SharedLanguage old;
  {
    std::lock_guard lock(mutex_);
    old = std::exchange(set_, std::move(set));
  }
  // The old set, when this was its last holder, goes outside the lock.
}
