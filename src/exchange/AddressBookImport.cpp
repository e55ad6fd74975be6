/*
 * Imports the cards of a vCard file as contacts of one group, in two phases. First, under one
 * Finish step, it reads the whole file and checks every card's name and number. Then, under a
 * second Finish step, it inserts them all in one transaction. Since every check comes before any
 * insert, an unreadable file or unstorable text throws before anything is written.
 */
#include "exchange/AddressBookImport.h"

#include "common/Dialogs.h"
#include "common/LangConstants.h"
#include "data/Transaction.h"
#include "exchange/ContactInsert.h"
#include "exchange/ImportSteps.h"
#include "exchange/StorableText.h"
#include "exchange/VCardReader.h"

const QString AddressBookImport::fileFilter =
    QStringLiteral("Адресная книга vCard (*.vcf *.vcard);;Все файлы (*)");

AddressBookImport::AddressBookImport(Attachment &db, Dialogs &dialogs, const LangConstants &texts)
    : db_(db), dialogs_(dialogs), texts_(texts) {}

namespace {
// Turns a missing name or number, a null QString, into empty text.
QString nonNull(const QString &text) {
  return text.isNull() ? QStringLiteral("") : text;
}
} // namespace

AddressBookImport::Result AddressBookImport::run(int groupId, const std::function<void()> &refreshContacts) {
  Result result;
  if (!dialogs_.confirm(import_steps::title, texts_.stQueryOutlook))
    return result;
  const QString path = dialogs_.openFileName(QString(), fileFilter);
  if (path.isEmpty())
    return result;

  QList<AddressEntry> entries;
  {
    // No refresh callback here, since a failure in this phase has stored nothing.
    import_steps::Finish cursor(dialogs_, nullptr); // the list is untouched while nothing is stored
    entries = VCardReader::readFile(path);
    // Every card is checked before the first insert, so such a file stores nothing.
    for (const AddressEntry &entry : entries) {
      const QString card = QStringLiteral("The card on line %1 of \"%2\"").arg(entry.line).arg(path);
      requireStorableText(entry.firstName, card + QStringLiteral(": its name"));
      requireStorableText(entry.mobilePhone, card + QStringLiteral(": its mobile number"));
    }
    cursor.done();
  }

  result.outcome = Outcome::Imported;
  // This Finish carries refreshContacts, so the list is refreshed on success through done() and on
  // failure through afterFailure().
  import_steps::Finish finish(dialogs_, refreshContacts);
  try {
    Transaction transaction(db_, Transaction::Ending::Commit);
    ContactInsert insert(transaction, groupId);
    for (const AddressEntry &entry : entries) {
      ContactInsert::Fields fields;
      fields[ImportColumns::Name] = nonNull(entry.firstName);
      fields[ImportColumns::Phone] = nonNull(entry.mobilePhone);
      insert.insert(fields);
      ++result.contacts;
    }
    transaction.commit();
  } catch (...) {
    finish.afterFailure();
    throw;
  }
  finish.done();
  return result;
}
