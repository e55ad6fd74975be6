/*
 * Copies the subject of each message in a POP3 mailbox into a new contact of one group, inside one
 * transaction. The client opens and logs in first. If it reports NotReady, the run returns
 * ServerNotReady with nothing stored. Otherwise each message is retrieved in order, and its
 * subject is checked and inserted with an empty name. When a stop was requested, any failure
 * becomes SilentAbort and the transaction rolls back. Other failures close the client and
 * propagate, while the transaction's commit ending keeps the earlier inserts.
 */
#include "exchange/MailboxImport.h"

#include "common/Error.h"
#include "data/Transaction.h"
#include "exchange/ContactInsert.h"
#include "exchange/MailSubject.h"
#include "exchange/MailboxAccount.h"
#include "exchange/Pop3Client.h"
#include "exchange/StorableText.h"

MailboxImport::MailboxImport(Attachment &db, const net::Timeouts &timeouts) : db_(db), timeouts_(timeouts) {}

MailboxImport::Result MailboxImport::run(const MailboxAccount &account, int groupId, std::stop_token stop) {
  Result result;
  // An incomplete account keeps the default NotConfigured outcome, and no connection is made.
  if (!account.isComplete())
    return result;
  const mail::Pop3Address address = mail::Pop3Address::parse(*account.server);
  // What a stop cut short is no failure: whoever stopped it wants nothing more said.
  const auto endIfStopped = [&stop] {
    if (stop.stop_requested())
      throw SilentAbort();
  };
  mail::Pop3Client client(timeouts_, stop);
  try {
    if (client.open(address, *account.login, *account.password) == mail::Pop3Client::Opened::NotReady) {
      endIfStopped();
      result.outcome = Outcome::ServerNotReady;
      return result;
    }
    result.outcome = Outcome::Imported;
    Transaction transaction(db_, Transaction::Ending::Commit);
    try {
      ContactInsert insert(transaction, groupId);
      // Messages are numbered from 1, up to the STAT count read at open.
      for (int i = 1; i <= client.messageCount(); ++i) {
        const QString subject = mail::messageSubject(client.retrieve(i));
        // The stop is checked after the retrieve and before storing, so a stopped retrieve adds no
        // contact.
        endIfStopped();
        requireStorableText(subject, QStringLiteral("The subject of message %1").arg(i));
        ContactInsert::Fields fields;
        // A NULL subject is stored as empty text.
        fields[ImportColumns::Phone] = subject.isNull() ? QStringLiteral("") : subject;
        fields[ImportColumns::Name] = QStringLiteral("");
        insert.insert(fields);
        ++result.contacts;
      }
      endIfStopped();
      transaction.commit();
    } catch (...) {
      // Only a stopped run rolls back; any other failure keeps the contacts already inserted.
      if (stop.stop_requested())
        transaction.setEnding(Transaction::Ending::Rollback);
      throw;
    }
  } catch (...) {
    client.close();
    // The client is closed first, then a stop replaces whatever error arrived with SilentAbort.
    endIfStopped();
    throw;
  }
  client.close();
  return result;
}
