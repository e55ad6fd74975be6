#pragma once
// Golden PDUs kept beside the tests in tests/smpp/golden: hex text, one field a line, with
// "#" comments naming the fields.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>

inline QByteArray hexWithoutComments(const QByteArray &text) {
  QByteArray hex;
  for (const QByteArray &line : text.split('\n')) {
    const qsizetype comment = line.indexOf('#');
    hex += (comment < 0 ? line : line.first(comment)).simplified().replace(' ', "");
  }
  return QByteArray::fromHex(hex);
}

inline QByteArray goldenPdu(const QString &name) {
  QFile file(qEnvironmentVariable("BL_SOURCE_DIR") + QStringLiteral("/tests/smpp/golden/") + name);
  if (!file.open(QIODevice::ReadOnly))
    qFatal("golden file %s is missing", qPrintable(file.fileName()));
  return hexWithoutComments(file.readAll());
}
