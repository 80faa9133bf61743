#include "history/EventFilter.h"

#include "common/Cp1252.h"
#include "site/SiteData.h"

namespace kvr {

void EventFilter::setName(const QString &name)
{
    m_name = name;
    const QString trimmed = name.trimmed();
    // The texts in the files are 8-bit; a character they cannot hold would
    // come back as '?' and match any '?' instead of itself.
    m_nameUsable = true;
    for (const QChar c : trimmed) {
        if (cp1252::encodeChar(c) == '?' && c != u'?')
            m_nameUsable = false;
    }
    m_upperName = m_nameUsable ? trimmed.toUpper() : QString();
}

bool EventFilter::nameMatches(const QString &eventText) const
{
    if (!m_nameUsable)
        return false;
    return m_upperName.isEmpty() || eventText.toUpper().contains(m_upperName);
}

std::array<bool, EventFilter::DoorCount> EventFilter::doorsOffered(const SiteData &site)
{
    std::array<bool, DoorCount> offered{};
    for (size_t c = 0; c < 8 && c < site.Controllers.size(); ++c) {
        const ControllerStruct &controller = site.Controllers[c];
        offered[c * 2] = controller.Type != 0;
        offered[c * 2 + 1] = controller.isTwoDoor();
    }
    return offered;
}

} // namespace kvr
