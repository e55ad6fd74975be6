#pragma once
// The import and export menus of the contacts page. The imports fill the group current in
// the group list and read the contact list again afterwards:
//   pmCSV2       a CSV file, through the import dialog
//   pmMSOutlook  the address book: a vCard file the operator chooses
//   pmEmail      the POP3 mailbox of the options row, one contact per message, off the window
//                thread under the wait cursor; Esc cancels it and takes back what it stored
// The exports take the contacts the contact list shows, with the fields ticked in the field
// choice dialog:
//   CSV1         a CSV file the operator names
//   MSExcel1     a spreadsheet the operator names, then opened with the desktop's program
//
// With no current group the imports say so and ask nothing. Every other failure is thrown
// from the handler and reported by its menu item's connection (the general error report);
// a failure of the work a dialog does as it closes is reported by the dialog.
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class BackgroundJob;
class ContactsPage;
class CurrentLanguage;
class Dialogs;
class TDModule;

// Opens a document with the desktop's program for its kind; false when none could.
using DocumentOpener = std::function<bool(const QString &path)>;

class ExchangeController : public QObject {
  Q_OBJECT
public:
  // language: each import or export speaks in the texts in force when it starts.
  ExchangeController(ContactsPage &page, TDModule &module, Dialogs &dialogs, const CurrentLanguage &language,
                     DocumentOpener openDocument, QObject *parent = nullptr);

  void pmCSV2Click();
  void pmMSOutlookClick();
  void pmEmailClick();
  void CSV1Click();
  void MSExcel1Click();
  // The mailbox import is going.
  bool importing() const;

  // The open-file dialog's filter for the CSV import.
  static const QString csvFilter;

signals:
  // The mailbox import has ended: its outcome shown, its failure reported, or cancelled.
  void importEnded();

private:
  // The ID of the group current in the group list; none (after telling the operator) without one.
  std::optional<int> groupToFill();
  void refreshContacts();
  QWidget *window() const;

  QPointer<ContactsPage> page_;
  TDModule &module_;
  Dialogs &dialogs_;
  const CurrentLanguage &language_;
  DocumentOpener openDocument_;
  BackgroundJob *mailJob_;
};
