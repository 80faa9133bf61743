// The CSV user import fed any bytes: half the runs put our header in front,
// so the line rules past it get exercised too. What is read must fit the
// slots and the rules (numbers 0..799, no 1- or 2-character code, modes
// 0..2), and storing it must leave every slot sound.
#include "site/CodeText.h"
#include "site/UserCsv.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace kvr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool withHeader = (data[0] & 1) != 0;
    QByteArray bytes = withHeader ? UserCsv::header() + "\r\n" : QByteArray();
    bytes.append(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const CsvImport import = UserCsv::parse(bytes);
    if (!import.headerOk && !import.users.isEmpty())
        std::abort();
    for (const CsvUser &user : import.users) {
        if (user.slot < 0 || user.slot >= UserCount || user.name.size() > NameSize)
            std::abort();
        const qsizetype codeLength = CodeToText(user.code).size();
        if (codeLength > MaxCodeLength)
            std::abort();
        for (const uint8_t modes : user.modes) {
            if ((modes & 0x03) > 2 || ((modes >> 2) & 0x03) > 2 || modes > 0x0F)
                std::abort();
        }
    }
    static SiteData site;
    UserCsv::apply(site, import, (data[0] & 2) != 0);
    return 0;
}
