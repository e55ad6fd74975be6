/*
 * Runs one refresh pass on a transaction of its own. It reads the account, loads the journal's
 * awaiting recipients, binds a transceiver session made by channels_, and gives each receipt that
 * comes to the journal, committing after each one the journal settles. The pass ends when none
 * await, when a quiet time passes with no receipt, or on a stop. A database error rolls back and
 * is returned in the outcome; a failed or refused bind counts every asked recipient as a failed
 * call.
 */
#include "dispatch/SmppReceiptRefresh.h"

#include "data/DatabaseError.h"
#include "data/Transaction.h"
#include "dispatch/JournalReceipts.h"
#include "dispatch/SettingsRow.h"

#include <QDateTime>

DeliveryRefresh::Outcome SmppReceiptRefresh::run() {
  using Steady = std::chrono::steady_clock;
  DeliveryRefresh::Outcome outcome;
  Transaction transaction(connection_, Transaction::Ending::Commit);
  try {
    SmppSettings settings = readSmppSettings(connection_);
    // An account that asks for no receipts has none waiting at the SMSC.
    if (!settings.reports)
      return outcome;
    JournalReceipts journal(transaction);
    transaction.commit();
    outcome.asked = journal.asked();
    if (journal.empty() || !channels_)
      return outcome;
    // Held receipts come only to a session that may receive.
    settings.bind = SmppSettings::Bind::Transceiver;
    if (beforeBind_)
      beforeBind_();
    const std::unique_ptr<DispatchChannel> channel = channels_(settings);
    int bindError = 1;
    try {
      bindError = channel ? channel->open(0, QString()) : 1;
    } catch (const DatabaseErrorBase &) {
      // Database errors go on to the outer handler, while any other AppError leaves bindError at
      // 1.
      throw;
    } catch (const AppError &) {
      // a refused bind: the receipts wait at the SMSC for the next pass
    }
    if (bindError != 0) {
      outcome.failedCalls = outcome.asked;
      return outcome;
    }
    auto lastNews = Steady::now();
    while (!journal.empty()) {
      if (stop_ && stop_->load()) {
        outcome.interrupted = true;
        break;
      }
      // The quiet time restarts with every batch of receipts. For example, with quiet at 5000 ms,
      // a receipt at 3 s moves the end to 8 s.
      const auto quietLeft = lastNews + quiet_ - Steady::now();
      if (quietLeft <= Steady::duration::zero())
        break;
      channel->collect(
          std::min(std::chrono::ceil<std::chrono::milliseconds>(quietLeft), std::chrono::milliseconds(200)));
      const QList<DeliveryReceipt> receipts = channel->takeReceipts();
      if (!receipts.isEmpty())
        lastNews = Steady::now();
      for (const DeliveryReceipt &receipt : receipts) {
        const std::optional<bool> delivered = journal.settle(receipt, QDateTime::currentDateTime());
        // An empty result means the receipt settled nothing in the journal, so there is nothing to
        // commit.
        if (!delivered)
          continue;
        if (*delivered)
          ++outcome.marked;
        // Each settled receipt is committed at once, so a later database error keeps it.
        transaction.commit();
      }
    }
    channel->close();
  } catch (const DatabaseErrorBase &e) {
    outcome.databaseError = e.text();
    try {
      transaction.rollback();
    } catch (const std::exception &) {
    }
  }
  return outcome;
}
