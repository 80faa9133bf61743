#pragma once
#include "site/SiteData.h"

#include <QString>

#include <list>

namespace kvr {

// Operations on the operator list. Its order is creation order; an operator's
// position in it (1-based) is the "No" the operators window shows.
class OperatorList {
public:
    // The first operator whose name equals the typed one without regard to
    // case and whose password equals the typed one exactly, code point by code
    // point. Neither text is trimmed. nullptr when nobody matches.
    static Operator *matchLogin(std::list<Operator> &operators, const QString &name, const QString &password);

    // Appends a blank level-3 operator and returns it.
    static Operator &appendNew(std::list<Operator> &operators);
    // Unlinks and discards the operator; false when it is not in the list.
    static bool remove(std::list<Operator> &operators, const Operator *op);

    // 1-based position, 0 when the operator is not in the list.
    static int position(const std::list<Operator> &operators, const Operator *op);
    static Operator *at(std::list<Operator> &operators, int position);

    // Whether an operator other than except bears the name, case ignored.
    static bool nameTaken(const std::list<Operator> &operators, const QString &name, const Operator *except);
};

} // namespace kvr
