#pragma once
#include "site/SiteData.h"

#include <QString>

namespace kvr {

// Who may see, edit and delete whom in the operators window, and which
// editor fields an operator may change. Level 1 grants the most; a level-2 or
// level-3 operator only reaches operators of a higher level number, and
// himself for his own password. current is the logged-in operator; nullptr
// (nobody) is allowed nothing beyond what the rules give an operator of no
// level.
class LevelRule {
public:
    static inline const QString MaskedName = QStringLiteral("************");

    // Whether the operators window shows MaskedName instead of row's name.
    static bool hidesName(const Operator *current, const Operator &row);
    static QString displayName(const Operator *current, const Operator &row);

    static bool canEdit(const Operator *current, const Operator &row);
    static bool canDelete(const Operator *current, const Operator &row);

    // Editor fields for the operator being edited.
    static bool nameBoxEnabled(const Operator *current, const Operator *edited);
    static bool levelBoxEnabled(const Operator *current, const Operator *edited);

    // Item of the editor's level box ("1", "2", "3") for a stored level. A
    // level the box cannot show (0, or anything above 3 in data written
    // elsewhere) shows as "3".
    static int levelIndex(int level);
};

} // namespace kvr
