// SiteDataFile::load on any file image. Whatever it reads, the site it leaves
// has an operator, and the image of that site reads back whole and writes the
// same image again: a file the program once loaded never turns into one that
// reads differently after the next save.
#include "site/SiteDataFile.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace kvr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    auto site = std::make_unique<SiteData>();
    site->Operators.push_back({QStringLiteral("before"), QStringLiteral("pw"), 2});
    bool replaced = false;
    const bool failed = !SiteDataFile::load(*site, in, &replaced);
    if (site->Operators.empty())
        __builtin_trap();
    // A file that failed keeps the operators the program had.
    if (failed && replaced)
        __builtin_trap();

    QByteArray image = SiteDataFile::toBytes(*site);
    QBuffer again(&image);
    again.open(QIODevice::ReadOnly);
    auto reloaded = std::make_unique<SiteData>();
    if (!SiteDataFile::load(*reloaded, again))
        __builtin_trap();
    if (reloaded->Users != site->Users || reloaded->BackupUsers != site->BackupUsers ||
        reloaded->Operators != site->Operators)
        __builtin_trap();
    if (SiteDataFile::toBytes(*reloaded) != image)
        __builtin_trap();
    return 0;
}
