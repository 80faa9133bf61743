/*
 * Decides who may see and change whom by comparing level numbers, where the smaller number ranks
 * higher. An operator is recognised as himself by address and not by name, so callers must pass
 * the stored Operator, not a copy. A null current ranks above nobody.
 */
#include "access/LevelRule.h"

namespace kvr {

namespace {
bool isLevelOne(const Operator *current)
{
    return current && current->Level == 1;
}
// True when current's level number is smaller, i.e. current ranks above row.
bool ranksAbove(const Operator *current, const Operator &row)
{
    return current && current->Level < row.Level;
}
} // namespace

// For a level-2 operator, another level-2 name is masked and a level-3 name is shown. A level-0
// name is shown to everyone.
bool LevelRule::hidesName(const Operator *current, const Operator &row)
{
    return !isLevelOne(current) && !ranksAbove(current, row) && &row != current && row.Level != 0;
}

QString LevelRule::displayName(const Operator *current, const Operator &row)
{
    return hidesName(current, row) ? MaskedName : row.Name;
}

bool LevelRule::canEdit(const Operator *current, const Operator &row)
{
    return isLevelOne(current) || &row == current || ranksAbove(current, row);
}

bool LevelRule::canDelete(const Operator *current, const Operator &row)
{
    // Nobody deletes himself, whatever his level.
    return (isLevelOne(current) || ranksAbove(current, row)) && &row != current;
}

bool LevelRule::nameBoxEnabled(const Operator *current, const Operator *edited)
{
    return edited != current;
}

bool LevelRule::levelBoxEnabled(const Operator *current, const Operator *edited)
{
    return isLevelOne(current) && edited != current;
}

int LevelRule::levelIndex(int level)
{
    return (level >= 1 && level <= 3) ? level - 1 : 2;
}

} // namespace kvr
