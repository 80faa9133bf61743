#pragma once
#include "alarms/SoundPlayer.h"

#include <QString>

namespace kvr {

// Runs the configured sound command ([Alarms] SoundCommand, a program and
// its arguments, no shell) on its own; an empty command plays nothing.
class ProcessSoundPlayer final : public SoundPlayer {
public:
    explicit ProcessSoundPlayer(QString command) : m_command(std::move(command)) {}
    void play() override;

private:
    QString m_command;
};

} // namespace kvr
