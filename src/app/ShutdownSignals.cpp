#include "app/ShutdownSignals.h"

#include <QApplication>
#include <QWidget>

ShutdownSignals::ShutdownSignals(QObject *parent) : QObject(parent) {
  connect(&watch_, &ShutdownSignalWatch::received, this, &ShutdownSignals::closeWindow);
}

void ShutdownSignals::closeWindow() {
  // A modal dialog runs an event loop of its own: it ends first, then the window closes.
  while (QWidget *modal = QApplication::activeModalWidget()) {
    if (!modal->close())
      break;
  }
  if (window_)
    window_->close();
}
