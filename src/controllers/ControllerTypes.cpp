/*
 * Holds the display names of the controller types, indexed by type number, for the controllers
 * list and the editor's type box.
 */
#include "controllers/ControllerTypes.h"

#include <array>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {
const std::array<QString, ControllerTypes::Count> Names{u"none"_s,          u"QDC1 series 1"_s, u"QDC2 series 1"_s,
                                                        u"QDC1 series 2"_s, u"QDC2 series 2"_s, u"QDC1 series 3"_s,
                                                        u"QDC2 series 3"_s};
} // namespace

QString ControllerTypes::name(int type)
{
    return Names[size_t(normalised(type))];
}

QStringList ControllerTypes::editorItems()
{
    // The first entry is worded differently from Names[0], so the loop starts at 1; an item's
    // index still equals its type.
    QStringList items{u"(none)"_s};
    for (int t = 1; t < Count; ++t)
        items << Names[size_t(t)];
    return items;
}

} // namespace kvr
