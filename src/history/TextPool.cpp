/*
 * Numbers distinct texts in the order they are first seen: m_index finds a number by the raw
 * bytes, m_texts holds the decoded text at that position.
 */
#include "history/TextPool.h"

#include "common/Cp1252.h"

namespace kvr {

TextPool::TextPool()
{
    intern({}); // index 0 is the empty text
}

uint32_t TextPool::intern(std::string_view bytes)
{
    const auto found = m_index.find(bytes);
    if (found != m_index.end())
        return found->second;
    // Taken before the push, so it is the new text's position. Entries are not removed one by one,
    // which keeps earlier indexes good.
    const auto index = uint32_t(m_texts.size());
    m_texts.push_back(cp1252::decode(bytes.data(), qsizetype(bytes.size())));
    m_index.emplace(std::string(bytes), index);
    return index;
}

size_t TextPool::approximateBytes() const
{
    size_t bytes = m_texts.capacity() * sizeof(QString);
    for (const QString &t : m_texts)
        bytes += size_t(t.capacity()) * 2 + 64 + t.size(); // decoded text, node and key
    return bytes;
}

} // namespace kvr
