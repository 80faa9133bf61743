#pragma once
#include "alarms/SoundPlayer.h"

#include <QApplication>

namespace kvr {

// The computer's own beep, where no sound command is set.
class BeepSoundPlayer final : public SoundPlayer {
public:
    void play() override { QApplication::beep(); }
};

} // namespace kvr
