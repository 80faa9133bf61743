/*
 * Follows two words at once through a stream of key presses. Each word has its own position, so
 * one key can move both, and feed() hands every fully modified key to advance() once per word.
 */
#include "collection/TriggerWordMatcher.h"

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
    : m_getEventsWord(std::move(getEventsWord)), m_clearBufferWord(std::move(clearBufferWord))
{
}

bool TriggerWordMatcher::advance(const QString &word, int &position, int keyCode)
{
    if (word.isEmpty())
        return false;
    if (keyCode == word.at(position).unicode()) {
        // With GETEVENTS the ninth right key brings the position to 9, the word's length; it goes
        // back to 0 at once, so at(position) stays in range on the next key.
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
        m_getEventsPos = 0;
        m_clearBufferPos = 0;
        return result;
    }
    result.getEvents = advance(m_getEventsWord, m_getEventsPos, keyCode);
    result.clearBuffer = advance(m_clearBufferWord, m_clearBufferPos, keyCode);
    return result;
}

} // namespace kvr
