#pragma once
#include <QString>
#include <QStringList>

namespace kvr {

// The controller families by slot type: 0 none, 1 "QDC1 series 1" up to
// 6 "QDC2 series 3". Odd types drive one door, even ones two; the series is
// (type + 1) / 2. A type outside 0..6 (a damaged data file) counts as none.
class ControllerTypes {
public:
    static constexpr int Count = 7;

    static int normalised(int type) { return type >= 0 && type < Count ? type : 0; }
    // "none" for 0, as the controllers list shows it.
    static QString name(int type);
    // The editor's type box: "(none)", then the six names.
    static QStringList editorItems();
    static int series(int type) { return (normalised(type) + 1) / 2; }
    static bool twoDoors(int type) { return normalised(type) != 0 && type % 2 == 0; }
    static bool seriesThree(int type) { return type == 5 || type == 6; }
};

} // namespace kvr
