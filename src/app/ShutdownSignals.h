#pragma once
// A shutdown signal (see ShutdownSignalWatch) closes the program the way the operator does:
// open dialogs are dismissed and the main window is closed, so the workers end after the
// recipient in hand and the database is closed before the exit.
#include "common/ShutdownSignalWatch.h"

#include <QObject>
#include <QPointer>

class QWidget;

class ShutdownSignals : public QObject {
  Q_OBJECT
public:
  // Before any thread exists: see ShutdownSignalWatch::block().
  static void block() { ShutdownSignalWatch::block(); }

  explicit ShutdownSignals(QObject *parent = nullptr);

  // The window a signal closes.
  void closeOnSignal(QWidget *window) { window_ = window; }

private:
  void closeWindow();

  ShutdownSignalWatch watch_;
  QPointer<QWidget> window_;
};
