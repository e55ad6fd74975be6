/*
 * Turns journal states and channel numbers into the page's words. Each list is indexed by the
 * enum's value through one bounded helper, so a value past a list's end still shows, as its
 * number.
 */
#include "gui/dispatch/JournalWords.h"

#include <QStringList>

namespace journal_words {

namespace {
QString at(const QStringList &words, int index) {
  // A negative or too-large index shows the number itself. For example, state 7 against the five
  // run words reads "7" and does not fail.
  return index >= 0 && index < words.size() ? words[index] : QString::number(index);
}
} // namespace

QString runState(journal::RunState state) {
  static const QStringList words{"идёт", "завершена", "остановлена", "ошибка", "прервана"};
  return at(words, int(state));
}

QString itemState(journal::ItemState state) {
  static const QStringList words{"ожидает",   "в пути",     "принято",           "отказ",        "неизвестно",
                                 "пропущено", "доставлено", "отказ от рассылки", "не доставлено"};
  return at(words, int(state));
}

QString itemStateOf(const JournalItem &item) {
  const QString state = itemState(item.state);
  // An item with no receipt shows only its state word.
  return item.receipt.isEmpty() ? state : QStringLiteral("%1 (%2)").arg(state, item.receipt);
}

QString messageOf(const JournalItem &item) {
  // A null message id falls back to the part ids text, whatever it holds.
  return item.messageId.isNull() ? item.smppIds : item.messageId.toString();
}

QString channel(int index) {
  static const QStringList words{"шлюз", "модем", "SMPP"};
  return at(words, index);
}

} // namespace journal_words
