/*
 * Stands in for the program's dialogs in tests. Every call is appended to shown, questions take
 * their answers from queues the test fills, and file dialogs return an empty name once their queue
 * is empty.
 */
#include "support/ScriptedDialogs.h"

#include <QTest>

void ScriptedDialogs::message(const QString &title, const QString &text, Icon icon) {
  shown.append({"message", title, text, icon});
}

bool ScriptedDialogs::confirm(const QString &title, const QString &text) {
  shown.append({"confirm", title, text, Icon::Question});
  // The question is recorded before this check, so an unexpected one still appears in shown. The
  // test is failed and false is returned.
  if (confirmAnswers.isEmpty()) {
    QTest::qFail(qPrintable("unexpected confirmation: " + text), __FILE__, __LINE__);
    return false;
  }
  return confirmAnswers.dequeue();
}

int ScriptedDialogs::choose(const QString &title, const QString &text, const QStringList &) {
  shown.append({"choose", title, text, Icon::Question});
  if (choiceAnswers.isEmpty()) {
    QTest::qFail(qPrintable("unexpected choice: " + text), __FILE__, __LINE__);
    return -1;
  }
  return choiceAnswers.dequeue();
}

QString ScriptedDialogs::openFileName(const QString &caption, const QString &) {
  shown.append({"open", caption, {}, Icon::Question});
  // For file dialogs, an empty queue is not a failure: it returns an empty name.
  return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QString ScriptedDialogs::saveFileName(const QString &caption, const QString &, const QString &) {
  shown.append({"save", caption, {}, Icon::Question});
  return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

void ScriptedDialogs::setWaitCursor(bool on) {
  // Balanced on/off calls bring the depth back to 0.
  waitCursorDepth += on ? 1 : -1;
}

bool ScriptedDialogs::openDocument(const QString &path) {
  openedDocuments << path;
  return openDocumentSucceeds;
}

QStringList ScriptedDialogs::messageTexts() const {
  QStringList texts;
  for (const Shown &s : shown)
    if (s.kind == "message")
      texts << s.text;
  return texts;
}

void ScriptedDialogs::clear() {
  // waitCursorDepth, openedDocuments and openDocumentSucceeds keep their values.
  shown.clear();
  confirmAnswers.clear();
  choiceAnswers.clear();
  fileAnswers.clear();
}
