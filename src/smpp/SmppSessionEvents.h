#pragma once
// What one pump of the session brought: answers to parts, parts lost with the link, and
// whether the link is gone for good.
#include <QList>
#include <QString>

struct SmppPartAnswer {
  quint64 tag = 0;    // as the part was handed to the session
  quint32 status = 0; // command_status of submit_sm_resp (or of generic_nack)
  QString messageId;  // the SMSC's id; empty when refused
};

struct SmppSessionEvents {
  QList<SmppPartAnswer> answers; // in the order they came
  // Parts in flight when the connection dropped: they may or may not have gone out. The
  // session never sends them again.
  QList<quint64> unknown;
  QString dropped; // why the connection dropped, when it did
  // The link could not be re-established (or a stop came while it was down): every part
  // still queued never left (neverSent) and nothing more will.
  QString linkLost;
  QList<quint64> neverSent;
  bool woken = false; // a wake() ended the wait

  bool empty() const { return answers.isEmpty() && unknown.isEmpty() && linkLost.isEmpty(); }
};
