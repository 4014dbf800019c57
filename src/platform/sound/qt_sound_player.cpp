/*
 * Plays each sound with its own QSoundEffect, parented to the application and released by the stop
 * or error handler.
 */
#include "platform/sound/qt_sound_player.h"

#include <QCoreApplication>
#include <QSoundEffect>
#include <QUrl>

namespace zelvora {

void QtSoundPlayer::play(std::string_view url) {
  if (!QCoreApplication::instance()) return;
  auto* effect = new QSoundEffect(QCoreApplication::instance());
  // Both handlers are connected before setSource, so a load that fails at once still reaches one.
  QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
    if (!effect->isPlaying()) effect->deleteLater();
  });
  QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
    if (effect->status() == QSoundEffect::Error) effect->deleteLater();
  });
  effect->setSource(QUrl(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size()))));
  effect->play();
}

}  // namespace zelvora
