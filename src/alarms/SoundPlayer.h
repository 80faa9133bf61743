#pragma once

namespace kvr {

// The alarm sound. It must return at once.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play() = 0;
};

} // namespace kvr
