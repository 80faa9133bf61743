#pragma once
#include "site/SiteData.h"

#include <QString>
#include <QStringList>

#include <list>

namespace kvr {

// The checks of the operator editor's OK button.
class OperatorValidator {
public:
    static constexpr int MinPasswordLength = 4;
    static constexpr int MaxNameLength = 32;
    static constexpr int MaxPasswordLength = 32;

    // Texts the logger itself uses in the event list, so no operator may be
    // called by them (whole text, case ignored).
    static const QStringList &reservedNames();

    // Runs every check in order and returns the message of the LAST one that
    // failed, or an empty text when the input is acceptable. The duplicate
    // test only runs when all the others passed; edited's own name never
    // counts as a duplicate.
    static QString check(const QString &name, const QString &password, const std::list<Operator> &operators,
                         const Operator *edited);
};

} // namespace kvr
