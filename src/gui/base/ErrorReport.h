#pragma once
// The general error report: an error that a handler did not deal with itself reaches the
// operator as one modal message with the error's own text, and the program carries on.
// Handlers report where they run (see Guarded.h), so no exception ever crosses Qt's signal
// or event dispatch; notify() only logs what slipped through all the same.
#include <QApplication>

class Dialogs;

class ErrorReportingApplication : public QApplication {
  Q_OBJECT
public:
  ErrorReportingApplication(int &argc, char **argv);
  bool notify(QObject *receiver, QEvent *event) override;
};

// Shows the message of the error currently being handled through dialogs (call inside a
// catch block). A SilentAbort shows nothing: whoever threw it has said what there was to say.
void reportCurrentException(Dialogs &dialogs);
