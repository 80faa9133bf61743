/*
 * Static rules for the automatic event check: a click becomes menu states, and an interval in
 * seconds becomes a number with its unit and back again.
 */
#include "collection/AutoCheck.h"

#include "common/AppState.h"

using namespace Qt::StringLiterals;

namespace kvr {

AutoCheckMenuState AutoCheck::menuState(bool autoCheck, bool online)
{
    return {autoCheck, autoCheck, online && !autoCheck};
}

AutoCheckMenuState AutoCheck::toggle(bool autoCheckWas, bool online, AppState &state)
{
    const bool autoCheck = !autoCheckWas;
    // Switching off leaves the count as it stands.
    if (autoCheck)
        state.AutoCheckCount = state.AutoCheckTime;
    return menuState(autoCheck, online);
}

QString AutoCheck::menuCaption(int seconds)
{
    if (seconds < 60)
        return u"&Set Auto Check Time ("_s + QString::number(seconds) + u" secs)"_s;
    return u"&Set Auto Check Time ("_s + QString::number(seconds / 60) + u" mins)"_s;
}

AutoCheckInterval AutoCheck::intervalFromSeconds(int seconds)
{
    if (seconds < 60)
        return {seconds, false};
    // Whole division drops the rest: 90 seconds show as 1 minute, which secondsFromEdit turns into
    // 60.
    return {seconds / 60, true};
}

int AutoCheck::secondsFromEdit(const QString &text, bool minutes)
{
    bool ok = false;
    int value = text.toInt(&ok);
    // The fallback comes before the unit, so unreadable text with minutes chosen gives 300
    // seconds.
    if (!ok)
        value = 5;
    return minutes ? value * 60 : value;
}

bool AutoCheck::isAcceptableEditText(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= MinValue && value <= MaxValue;
}

} // namespace kvr
