#pragma once
// The mailbox import (pmEmail): every message waiting in the POP3 mailbox of the options row
// becomes a contact of the given group, PHONE = the message's decoded Subject, NAME = empty
// text, every other column NULL, ID from GEN_CONTACTS_ID. Messages stay on the server, so a
// second import adds them again; there is no duplicate check.
//
// Runs on any thread and asks nothing: the caller tells the operator the outcome, reopens the
// contact list and shows the wait cursor. The time-outs bound how long a dead server can hold
// it; a raised stop ends it at once.
#include "net/Timeouts.h"

#include <QString>

#include <stop_token>

class Attachment;
struct MailboxAccount;

class MailboxImport {
public:
  enum class Outcome {
    NotConfigured,  // an account column is NULL: nothing was tried (the caller shows stEmail)
    ServerNotReady, // the server did not greet with +OK: nothing stored (stServerError)
    Imported        // every message became a contact
  };
  struct Result {
    Outcome outcome = Outcome::NotConfigured;
    int contacts = 0;
  };

  explicit MailboxImport(Attachment &db, const net::Timeouts &timeouts = {});

  // groupId: the ID of the group current in the group list. The session is closed before
  // this returns, also when it throws: MailError (bad server address, host not found,
  // refused, time-out, login or command refused), ImportTextError (a subject cp1251 cannot
  // hold), DatabaseError (a subject longer than PHONE, any refusal of the insert); the
  // contacts inserted before the failure stay. A raised stop drops the connection at once,
  // takes back every contact of this import and throws SilentAbort.
  Result run(const MailboxAccount &account, int groupId, std::stop_token stop = {});

private:
  Attachment &db_;
  net::Timeouts timeouts_;
};
