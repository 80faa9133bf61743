#pragma once
#include <QByteArray>

namespace kvr {

class UsersModel;

// The text listing of the users window: its rows in their current order and
// its columns, aligned with blanks, each field after the first preceded by a
// blank and a tab. 8-bit text.
class UserListing {
public:
    static constexpr int NameWidth = 32;
    static constexpr int CodeWidth = 9;
    static constexpr int MinDoorWidth = 9;

    static QByteArray build(const UsersModel &model);
};

} // namespace kvr
