/*
 * Recognises two words typed while Shift, Ctrl and Alt are all held. feed() takes one key at a
 * time and moves a separate position through each word; a key without all three modifiers sets
 * both back to the start.
 */
#include "events/TriggerWordMatcher.h"

using namespace Qt::StringLiterals;

namespace kvr {

QString TriggerWordMatcher::defaultGetEventsWord()
{
    return u"GETEVENTS"_s;
}

QString TriggerWordMatcher::defaultClearBufferWord()
{
    return u"CLEARBUFFER"_s;
}

TriggerWordMatcher::TriggerWordMatcher(QString getEventsWord, QString clearBufferWord)
    : getEventsWord_(std::move(getEventsWord)), clearBufferWord_(std::move(clearBufferWord))
{
}

bool TriggerWordMatcher::advance(const QString &word, int &position, int keyCode)
{
    if (word.isEmpty())
        return false;
    // The position stays below the word's length because a full match resets it. Codes are
    // compared exactly, so the default words need those of capital letters.
    if (keyCode == word.at(position).unicode()) {
        if (++position < word.size())
            return false;
        position = 0;
        return true;
    }
    // A wrong key starts the word again, already one letter in when it
    // is the word's first letter.
    position = keyCode == word.at(0).unicode() ? 1 : 0;
    return false;
}

TriggerWordMatcher::Result TriggerWordMatcher::feed(int keyCode, bool shift, bool ctrl, bool alt)
{
    Result result;
    if (!(shift && ctrl && alt)) {
        getEventsPos_ = 0;
        clearBufferPos_ = 0;
        return result;
    }
    result.getEvents = advance(getEventsWord_, getEventsPos_, keyCode);
    result.clearBuffer = advance(clearBufferWord_, clearBufferPos_, keyCode);
    return result;
}

} // namespace kvr
