#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace zelvora::test {

// What a tool prints on its standard output, given `input` on its standard input; a failed
// test and an empty text when it fails or runs longer than a minute.
inline QString runProgram(const QString& program, const QStringList& arguments,
                          const QByteArray& input = {}) {
  QProcess p;
  p.start(program, arguments);
  if (!input.isEmpty()) p.write(input);
  p.closeWriteChannel();
  if (!p.waitForFinished(60'000) || p.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace zelvora::test
