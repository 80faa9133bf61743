#include "access/OperatorValidator.h"

#include "access/OperatorList.h"

namespace kvr {

const QStringList &OperatorValidator::reservedNames()
{
    static const QStringList names{
        QStringLiteral("UNKNOWN USER"), QStringLiteral("CLEAR MEMORY"), QStringLiteral("INVALID CODE"),
        QStringLiteral("OFF LINE"),     QStringLiteral("ON LINE"),      QStringLiteral("POWER UP"),
        QStringLiteral("RESET MEMORY"), QStringLiteral("SYSTEM ON"),    QStringLiteral("DOTL"),
        QStringLiteral("EGRESS"),
    };
    return names;
}

QString OperatorValidator::check(const QString &name, const QString &password,
                                 const std::list<Operator> &operators, const Operator *edited)
{
    // Every failing check overwrites the message of an earlier one, so an
    // operator sees the problem with the name before the one with the
    // password.
    QString message;
    if (password.size() < MinPasswordLength)
        message = QStringLiteral("Password is too short");
    if (name.isEmpty())
        message = QStringLiteral("Operator Name must be specified");
    if (name.startsWith(QLatin1Char(' ')))
        message = QStringLiteral("Operator Name can not start with a space");
    if (reservedNames().contains(name, Qt::CaseInsensitive))
        message = QStringLiteral("Illegal Operator Name");
    if (message.isEmpty() && OperatorList::nameTaken(operators, name, edited))
        message = QStringLiteral("Operator Name already exists");
    return message;
}

} // namespace kvr
