/*
 * Wraps a Firebird client transaction that starts lazily at the first handle call. It is
 * registered with its attachment in the constructor and unregistered in the destructor. A commit
 * or rollback clears the handle and advances the generation; commit-retaining keeps both.
 */
#include "data/Transaction.h"

#include "data/Attachment.h"
#include "data/FbClient.h"

#include <ibase.h>

using namespace Firebird;

namespace {
const unsigned char readWrite[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                   isc_tpb_nowait};
const unsigned char readOnly[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                  isc_tpb_nowait};
} // namespace

Transaction::Transaction(Attachment &attachment, Ending ending, Access access)
    : attachment_(attachment), ending_(ending), access_(access) {
  attachment_.registerTransaction(this);
}

Transaction::~Transaction() {
  endForDisconnect();
  attachment_.unregisterTransaction(this);
}

ITransaction *Transaction::handle() {
  if (!transaction_) {
    IAttachment *att = attachment_.handle();
    // With the throwing status wrapper, a failed start leaves transaction_ null, so the next
    // handle call tries again.
    transaction_ = fb::call([&](ThrowStatusWrapper *st) {
      return access_ == Access::ReadOnly ? att->startTransaction(st, sizeof readOnly, readOnly)
                                         : att->startTransaction(st, sizeof readWrite, readWrite);
    });
  }
  return transaction_;
}

void Transaction::finished() {
  transaction_ = nullptr; // commit and rollback release the interface on success
  ++generation_;
}

void Transaction::commit() {
  if (!transaction_)
    return;
  fb::call([&](ThrowStatusWrapper *st) { transaction_->commit(st); });
  finished();
}

void Transaction::commitRetaining() {
  if (!transaction_)
    return;
  // The handle and generation stay as they are: the same context goes on.
  fb::call([&](ThrowStatusWrapper *st) { transaction_->commitRetaining(st); });
}

void Transaction::rollback() {
  if (!transaction_)
    return;
  fb::call([&](ThrowStatusWrapper *st) { transaction_->rollback(st); });
  finished();
}

void Transaction::end() {
  switch (ending_) {
  case Ending::Commit:
    commit();
    break;
  case Ending::CommitRetaining:
    commitRetaining();
    break;
  case Ending::Rollback:
    rollback();
    break;
  }
}

void Transaction::endForDisconnect() noexcept {
  if (!transaction_)
    return;
  try {
    if (ending_ == Ending::Rollback)
      rollback();
    else
      commit();
  } catch (const DatabaseError &) {
    // When the commit fails, a rollback is tried; if that fails too, the interface is released and
    // the state cleared anyway, so nothing escapes this noexcept path.
    try {
      rollback();
    } catch (const DatabaseError &) {
      transaction_->release();
      finished();
    }
  }
}
