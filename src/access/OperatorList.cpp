/*
 * Searches and edits the operator list by walking it from the front. Operators are identified by
 * address, which a std::list keeps stable while other elements come and go. Pointers handed out
 * here therefore stay usable until that very operator is removed.
 */
#include "access/OperatorList.h"

namespace kvr {

Operator *OperatorList::matchLogin(std::list<Operator> &operators, const QString &name,
                                   const QString &password)
{
    for (Operator &op : operators) {
        // Passwords compare exactly: a collation could call two different
        // passwords equal.
        if (op.Name.compare(name, Qt::CaseInsensitive) == 0 && op.Password == password)
            return &op;
    }
    return nullptr;
}

Operator &OperatorList::appendNew(std::list<Operator> &operators)
{
    Operator &op = operators.emplace_back();
    op.Level = 3;
    return op;
}

// After a successful call op dangles, so pointers kept elsewhere must be dropped. Returning right
// after erase also avoids advancing the invalidated iterator.
bool OperatorList::remove(std::list<Operator> &operators, const Operator *op)
{
    for (auto it = operators.begin(); it != operators.end(); ++it) {
        if (&*it == op) {
            operators.erase(it);
            return true;
        }
    }
    return false;
}

int OperatorList::position(const std::list<Operator> &operators, const Operator *op)
{
    int pos = 1;
    for (const Operator &candidate : operators) {
        if (&candidate == op)
            return pos;
        ++pos;
    }
    return 0;
}

// Inverse of position(): for 2 the counter drops to 1 at the first operator and to 0 at the
// second, which is returned. Positions below 1 or past the end give nullptr.
Operator *OperatorList::at(std::list<Operator> &operators, int position)
{
    if (position < 1)
        return nullptr;
    for (Operator &op : operators) {
        if (--position == 0)
            return &op;
    }
    return nullptr;
}

bool OperatorList::nameTaken(const std::list<Operator> &operators, const QString &name,
                             const Operator *except)
{
    for (const Operator &op : operators) {
        if (&op != except && op.Name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace kvr
