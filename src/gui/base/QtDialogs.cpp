/*
 * Implements Dialogs with Qt's modal message boxes and file dialogs, each parented to the active
 * window if there is one. It also sets the application-wide override cursor and opens documents
 * with the desktop's default handler.
 */
#include "gui/base/QtDialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "gui/base/LineBreaks.h"
#include <QUrl>

namespace {
// Information, and any value not listed here, shows the information icon.
QMessageBox::Icon toQt(Dialogs::Icon icon) {
  switch (icon) {
  case Dialogs::Icon::Question:
    return QMessageBox::Question;
  case Dialogs::Icon::Warning:
    return QMessageBox::Warning;
  case Dialogs::Icon::Error:
    return QMessageBox::Critical;
  case Dialogs::Icon::Information:
    break;
  }
  return QMessageBox::Information;
}
} // namespace

void QtDialogs::message(const QString &title, const QString &text, Icon icon) {
  QMessageBox box(toQt(icon), title, withLineBreaks(text), QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}

bool QtDialogs::confirm(const QString &title, const QString &text) {
  QMessageBox box(QMessageBox::Question, title, withLineBreaks(text), QMessageBox::Ok | QMessageBox::Cancel,
                  QApplication::activeWindow());
  // Cancel is both the default button and the Esc button, so only a click on OK confirms.
  box.setDefaultButton(QMessageBox::Cancel);
  box.setEscapeButton(QMessageBox::Cancel);
  return box.exec() == QMessageBox::Ok;
}

int QtDialogs::choose(const QString &title, const QString &text, const QStringList &answers) {
  QMessageBox box(QMessageBox::Question, title, withLineBreaks(text), QMessageBox::Cancel,
                  QApplication::activeWindow());
  QList<QAbstractButton *> buttons;
  for (const QString &answer : answers)
    buttons << box.addButton(answer, QMessageBox::AcceptRole);
  box.setDefaultButton(QMessageBox::Cancel);
  box.setEscapeButton(QMessageBox::Cancel);
  box.exec();
  // Returns the index of the clicked answer in answers. Cancel, Esc or the close box give -1,
  // because that button is not in the list. With answers A and B, clicking B returns 1.
  return int(buttons.indexOf(box.clickedButton()));
}

QString QtDialogs::openFileName(const QString &caption, const QString &filter) {
  return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, {}, filter);
}

QString QtDialogs::saveFileName(const QString &caption, const QString &filter, const QString &defaultSuffix) {
  QFileDialog dialog(QApplication::activeWindow(), caption, {}, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(defaultSuffix);
  // Empty when cancelled. The dialog adds the default suffix to a name typed without one.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  return dialog.selectedFiles().first();
}

void QtDialogs::setWaitCursor(bool on) {
  // Qt stacks override cursors, so each call with true needs its own call with false.
  if (on)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

bool QtDialogs::openDocument(const QString &path) {
  // A missing file gives false without asking the desktop to open anything.
  return QFileInfo::exists(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
