#include "common/DataFolder.h"

#include "common/BuildConfig.h"
#include "common/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace kvr {

namespace {

QString withSlash(const QString &folder)
{
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

// Compares two folders as the file system sees them (links resolved).
bool sameFolder(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(QDir(a).absolutePath()) == QDir::cleanPath(QDir(b).absolutePath());
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

DataFolder::Inputs DataFolder::systemInputs()
{
    Inputs in;
    in.programFolder = QCoreApplication::applicationDirPath();
    in.installedFolder = QString::fromUtf8(build::InstalledProgramFolder);
#ifdef Q_OS_WIN
    // %ProgramData%, which every account can read.
    in.machineSettings = qEnvironmentVariable("ProgramData", QStringLiteral("C:/ProgramData")) +
                         QStringLiteral("/KVR/kvr.conf");
    in.userFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/KVR");
#else
    in.machineSettings = QString::fromUtf8(build::MachineSettingsFile);
    in.userFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/kvr");
#endif
    return in;
}

QString DataFolder::oneLine(const QString &problem)
{
    QString line = problem;
    line.replace(QStringLiteral("\r\n\n"), QStringLiteral(" "));
    return line;
}

QString DataFolder::sharedFolderSetting(const QString &settingsFile)
{
    if (settingsFile.isEmpty() || !QFileInfo::exists(settingsFile))
        return {};
    const IniFile file(settingsFile);
    const QString folder = file.readString(QStringLiteral("Data"), QStringLiteral("Folder"), QString());
    // A relative path would depend on the folder the program was started from.
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return {};
    return folder;
}

DataFolder::Choice DataFolder::choose(const Inputs &inputs, const WritableProbe &writable)
{
    const QString shared = sharedFolderSetting(inputs.machineSettings);
    if (!shared.isEmpty())
        return {withSlash(shared), Kind::Shared, {}};
    if (!inputs.programFolder.isEmpty() && !sameFolder(inputs.programFolder, inputs.installedFolder) &&
        writable(inputs.programFolder))
        return {withSlash(inputs.programFolder), Kind::Portable, {}};
    // No home folder: an empty path, which prepare() refuses, rather than
    // the folder the program happened to be started from.
    if (inputs.userFolder.isEmpty())
        return {QString(), Kind::PerUser, {}};
    return {withSlash(inputs.userFolder), Kind::PerUser, {}};
}

bool DataFolder::prepare(Choice &choice)
{
    if (!choice.problem.isEmpty())
        return false;
    const QString cannotWrite = QStringLiteral("The data folder %1 cannot be created or written.\r\n\n"
                                               "Ask the administrator to give this account access to it.");
    if (choice.path.isEmpty()) {
        choice.problem = cannotWrite.arg(QStringLiteral("for this account (it has no home folder)"));
        return false;
    }
#ifdef Q_OS_UNIX
    // Every file the program makes from here on (data file, backups, logs,
    // settings, lock) gets this mode: the data holds door codes.
    ::umask(choice.kind == Kind::Shared ? 007 : 077);
#endif
    QDir dir(choice.path);
    if (!dir.exists()) {
        if (!dir.mkpath(QStringLiteral("."))) {
            choice.problem = cannotWrite.arg(native(choice.path));
            return false;
        }
        // mkpath follows the mask above; Windows keeps the per-user ACLs.
        QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        if (choice.kind == Kind::Shared)
            mode |= QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup;
        if (!QFile::setPermissions(choice.path, mode)) {
            choice.problem = cannotWrite.arg(native(choice.path));
            return false;
        }
    }
#ifdef Q_OS_UNIX
    struct stat info = {};
    if (::stat(QFile::encodeName(choice.path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        (info.st_mode & S_IWOTH) != 0) {
        choice.problem =
            QStringLiteral("The data folder %1 may be written by every account of this computer "
                           "(mode %2), so any of them could put files or links of its own in place "
                           "of the site's.\r\n\nAsk the administrator to take that right away "
                           "(chmod o-w %1).")
                .arg(native(choice.path), QString::number(info.st_mode & 07777, 8));
        return false;
    }
#endif
    if (!canWriteIn(choice.path)) {
        choice.problem = cannotWrite.arg(native(choice.path));
        return false;
    }
    // The program works inside the folder itself: its files are opened
    // without following links, which the folder's own name may be.
    const QString canonical = QFileInfo(choice.path).canonicalFilePath();
    if (!canonical.isEmpty())
        choice.path = withSlash(canonical);
    return true;
}

bool DataFolder::canWriteIn(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".kvr-write-test-XXXXXX")));
    return probe.open(); // removed again when it goes
}

QString DataFolder::kindText(Kind kind)
{
    switch (kind) {
    case Kind::Shared:
        return QStringLiteral("shared by this computer's accounts");
    case Kind::Portable:
        return QStringLiteral("beside the program");
    case Kind::PerUser:
        return QStringLiteral("this account's own");
    }
    return {};
}

} // namespace kvr
