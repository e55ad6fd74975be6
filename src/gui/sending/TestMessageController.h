#pragma once
// The test message box of the sending page: its send button tries the channel of the current
// sub-page (gateway, modem or the stored SMPP account) with the number and the text typed in
// the box. The send runs off the window thread under the wait cursor, Esc cancels it, its
// outcome is shown when it ends and a failure reaches the general error report. A number on
// the opt-out list is asked about first.
#include <QObject>

class BackgroundJob;
class CurrentLanguage;
class DataSet;
class Dialogs;
class SendingPage;

class TestMessageController : public QObject {
  Q_OBJECT
public:
  // options: the options row (log file, serial settings, SMPP account); null without a database.
  // dialogs: where the wait cursor, the outcome and a failure go. language: a send speaks in
  // the texts in force when it starts.
  TestMessageController(SendingPage &page, DataSet *options, Dialogs &dialogs,
                        const CurrentLanguage &language, QObject *parent = nullptr);

  // Starts the send; nothing while one is going.
  void butSendClick();
  bool sending() const;

signals:
  // A send has ended: its outcome or failure shown, or cancelled.
  void sendEnded();

private:
  // A number on the opt-out list is sent to only when the operator says so.
  bool mayReach(const QString &phone);
  // The number as the channel takes it, read for the default country; empty (after telling
  // the operator why) when it is not valid there.
  QString numberFor(int channel, const QString &typed);
  void sendByGateway(const QString &phone);
  void sendByModem(const QString &phone);
  void sendBySmpp(const QString &phone);
  void searchEnded();
  Dialogs &dialogs() const;

  SendingPage &page_;
  DataSet *options_;
  Dialogs &dialogs_;
  const CurrentLanguage &language_;
  BackgroundJob *job_;
  bool searching_ = false; // the search button is off until the send ends
};
