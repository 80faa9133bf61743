/*
 * Decides which folder the program keeps its data in, then makes sure that folder exists, has an
 * acceptable mode and can be written. The work runs in two steps: choose() turns the Inputs into a
 * Choice, and prepare() takes that Choice and changes it in place. Failures travel as text in
 * Choice::problem; choose() may already set it, and prepare() then gives up before touching the
 * disk. No object holds state, but on Unix prepare() changes the umask of the whole process, so it
 * has to run before the data files are created.
 */
#include "common/DataFolder.h"

#include "common/BuildConfig.h"
#include "common/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kvr {

namespace {

QString withSlash(const QString &folder)
{
    // cleanPath() drops a trailing slash except on the root, so "/srv/kvr/" becomes "/srv/kvr" and
    // gets its slash back, while "/" stays "/" instead of becoming "//".
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

// Compares two folders as the file system sees them (links resolved).
bool sameFolder(const QString &a, const QString &b)
{
    // QDir takes an empty name as the current folder, so without this test an empty
    // installedFolder could match the folder the program was started from.
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist; the comparison then falls back
    // to the cleaned text of both paths.
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(QDir(a).absolutePath()) == QDir::cleanPath(QDir(b).absolutePath());
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The settings file is there (a link to nowhere counts: it is meant to be).
bool settingsFilePresent(const QString &file)
{
    const QFileInfo info(file);
    return info.exists() || info.isSymLink();
}

bool settingsFileReadable(const QString &file)
{
    // A real open answers for this account, which permission bits may not. A folder in the file's
    // place counts as unreadable, and so does a link to nowhere.
    QFile probe(file);
    return !QFileInfo(file).isDir() && probe.open(QIODevice::ReadOnly);
}

#ifdef Q_OS_UNIX
// Makes the missing shared folder for `group`: the group's, setgid (the
// files made in it stay the group's), and no one else's. Only the folder
// itself: missing folders above it would be this account's alone.
QString makeSharedFolder(const QString &path, const QString &group, const QString &settingsFile)
{
    // Has no full stop, because each failure below continues the sentence in its own way.
    const QString where = QStringLiteral("The data folder %1 named in %2 does not exist")
                              .arg(native(path), native(settingsFile));
    if (group.isEmpty()) {
        return where +
               QStringLiteral(".\r\n\nAsk the administrator to make it for the site's group (mode 2770), "
                              "or to name that group in %1 ([Data] Group=...) so that the program "
                              "makes it.")
                   .arg(native(settingsFile));
    }
    const struct group *entry = ::getgrnam(group.toLocal8Bit().constData());
    if (!entry) {
        return where + QStringLiteral(", and the group %1 named there for it is not known on this computer."
                                      "\r\n\nAsk the administrator to correct %2 or to make the folder.")
                           .arg(group, native(settingsFile));
    }
    const QByteArray name = QFile::encodeName(QDir::cleanPath(path));
    // mkdir() makes one level only and fails when the parent is missing. prepare() has already set
    // the umask to 007, which leaves 0770 whole.
    if (::mkdir(name.constData(), 0770) != 0) {
        return where + QStringLiteral(", and it cannot be made there.\r\n\nAsk the administrator to make it "
                                      "for the group %1 (mode 2770).")
                           .arg(group);
    }
    // chown() before chmod(): a change of group may clear the setgid bit.
    if (::chown(name.constData(), uid_t(-1), entry->gr_gid) != 0 || ::chmod(name.constData(), 02770) != 0) {
        ::rmdir(name.constData());
        // The new folder is removed first, so that the next start finds it missing again and does
        // not accept one with the wrong group or mode.
        return where +
               QStringLiteral(", and this account cannot make it for the group %1 (it is not in that "
                              "group).\r\n\nAsk the administrator to add this account to the group %1 "
                              "(and log in again), or to make the folder.")
                   .arg(group);
    }
    return {};
}
#endif

} // namespace

DataFolder::Inputs DataFolder::systemInputs()
{
    Inputs in;
    // Needs the application object to exist already.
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
    // The generic location leaves out the organization and application names, so the path does not
    // change with them.
    in.userFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/kvr");
#endif
    return in;
}

QString DataFolder::oneLine(const QString &problem)
{
    QString line = problem;
    // Turns "does not exist.\r\n\nAsk the administrator" into "does not exist. Ask the
    // administrator".
    line.replace(QStringLiteral("\r\n\n"), QStringLiteral(" "));
    return line;
}

DataFolder::Choice DataFolder::choose(const Inputs &inputs, const WritableProbe &writable)
{
    const QString settings = inputs.machineSettings;
    // A missing settings file, or one without a Folder value, is no error: control falls through
    // to the portable and per-user choices below.
    if (!settings.isEmpty() && settingsFilePresent(settings)) {
        Choice shared;
        shared.kind = Kind::Shared;
        shared.settingsFile = settings;
        // Tested before parsing, so that an unreadable file is told apart from one that names no
        // folder.
        if (!settingsFileReadable(settings)) {
            shared.problem =
                QStringLiteral("The settings file %1 cannot be read by this account, so the data "
                               "folder it may name for the site is not known.\r\n\nAsk the "
                               "administrator to make it readable for every account (mode 0644).")
                    .arg(native(settings));
            return shared;
        }
        const IniFile file(settings);
        const QString folder = file.readString(QStringLiteral("Data"), QStringLiteral("Folder"), QString());
        if (!folder.isEmpty()) {
            // A relative path would depend on the folder the program was started from.
            if (QDir::isRelativePath(folder)) {
                shared.problem =
                    QStringLiteral("The settings file %1 names the data folder \"%2\", which is not "
                                   "a full path.\r\n\nAsk the administrator to name the folder by "
                                   "its full path there (such as %3).")
                        .arg(native(settings), folder, native(QStringLiteral("/srv/kvr")));
                return shared;
            }
            shared.path = withSlash(folder);
            shared.group = file.readString(QStringLiteral("Data"), QStringLiteral("Group"), QString());
            return shared;
        }
    }
    // The write probe comes last, so the default one creates no test file in the folder of an
    // installed program.
    if (!inputs.programFolder.isEmpty() && !sameFolder(inputs.programFolder, inputs.installedFolder) &&
        writable(inputs.programFolder))
        return {withSlash(inputs.programFolder), Kind::Portable, {}, {}, {}};
    // No home folder: an empty path, which prepare() refuses, rather than
    // the folder the program happened to be started from.
    if (inputs.userFolder.isEmpty())
        return {QString(), Kind::PerUser, {}, {}, {}};
    return {withSlash(inputs.userFolder), Kind::PerUser, {}, {}, {}};
}

bool DataFolder::prepare(Choice &choice)
{
    if (!choice.problem.isEmpty())
        return false;
    const QString cannotWrite = QStringLiteral("The data folder %1 cannot be created or written.\r\n\n"
                                               "Ask the administrator to give this account access to it.");
    // Has to come before the QDir below, which would take an empty path as the current folder.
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
    // A link to nowhere is not replaced by a new folder; it goes on to the write test, which
    // refuses it. cleanPath() removes the trailing slash, which would make the system follow the
    // link instead of looking at it.
    if (!dir.exists() && !QFileInfo(QDir::cleanPath(choice.path)).isSymLink()) {
#ifdef Q_OS_UNIX
        if (choice.kind == Kind::Shared) {
            choice.problem = makeSharedFolder(choice.path, choice.group, choice.settingsFile);
            if (!choice.problem.isEmpty())
                return false;
        }
#endif
        // A shared folder just made for its group exists by now and skips this block, whose mode
        // has no setgid bit.
        if (!dir.exists()) {
            // Makes the folder itself together with any missing folders above it.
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
    }
#ifdef Q_OS_UNIX
    struct stat info = {};
    // Applies to folders that existed before as well, of every kind. stat() follows links, so the
    // target's mode counts: 2770 passes, while 0777 and also 1777 are refused, sticky bit or not.
    // If stat() fails, the write test below decides.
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
    // An empty result means the path could not be resolved, and the path stays as chosen.
    if (!canonical.isEmpty())
        choice.path = withSlash(canonical);
    return true;
}

bool DataFolder::canWriteIn(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    // The X's are replaced by a unique ending, so programs testing the same folder at once do not
    // collide.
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
    // Reached only by a value outside the enum; with no default case, compilers can warn when a
    // new Kind lacks its text.
    return {};
}

} // namespace kvr
