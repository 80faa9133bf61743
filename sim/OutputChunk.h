#pragma once
#include <QByteArray>

namespace kvr::sim {

// Bytes the logger sends, after a pause of gapMs counted from the end of
// whatever it sent before (or from when the chunk was made, if later).
struct OutputChunk {
    qint64 gapMs = 0;
    QByteArray bytes;
};

} // namespace kvr::sim
