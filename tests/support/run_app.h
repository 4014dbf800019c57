#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <filesystem>
#include <memory>

namespace zelvora::test {

// The application's environment: its own home, data folder and configuration folder, offscreen,
// and a refused loopback backend (nothing leaves the machine).
inline QProcessEnvironment appEnvironment(const std::filesystem::path& home,
                                          const std::filesystem::path& dataHome,
                                          const std::filesystem::path& configHome) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", QString::fromStdString(home.string()));
  env.insert("XDG_DATA_HOME", QString::fromStdString(dataHome.string()));
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(configHome.string()));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("ZELVORA_BACKEND_URL", "http://127.0.0.1:9");
  return env;
}

// Starts the application binary with its own home, data folder and configuration folder (under
// `home`) and a refused loopback backend; its failure messages close after `closeAfterMs`.
inline std::unique_ptr<QProcess> startApp(const char* appPath, const std::filesystem::path& home,
                                          const std::filesystem::path& dataHome,
                                          int closeAfterMs) {
  auto app = std::make_unique<QProcess>();
  app->setProcessEnvironment(appEnvironment(home, dataHome, home / "config"));
  app->setProcessChannelMode(QProcess::MergedChannels);
  app->start(QString::fromUtf8(appPath), {"--quit-after", QString::number(closeAfterMs)});
  EXPECT_TRUE(app->waitForStarted(60000));
  return app;
}

// Runs the application binary with its own home, data and configuration folders and a refused
// loopback backend until it quits by itself (--quit-after 300); returns what it wrote.
inline QString runApp(const char* appPath, const std::filesystem::path& home,
                      const std::filesystem::path& dataHome,
                      const std::filesystem::path& configHome, int exitCode = 0) {
  QProcess app;
  app.setProcessEnvironment(appEnvironment(home, dataHome, configHome));
  app.setProcessChannelMode(QProcess::MergedChannels);
  app.start(QString::fromUtf8(appPath), {"--quit-after", "300"});
  EXPECT_TRUE(app.waitForFinished(60000));
  const QString output = QString::fromUtf8(app.readAll());
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << output.toStdString();
  EXPECT_EQ(app.exitCode(), exitCode) << output.toStdString();
  return output;
}

}  // namespace zelvora::test
