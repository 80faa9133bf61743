#pragma once
#include <QString>

#include <functional>

namespace kvr {

// Chooses the folder that holds KVR.INI, KVR.DAT, its backups and logs/, and
// prepares it. In order:
//  1. a folder named in the machine-wide settings file ([Data] Folder=...),
//     for sites where several accounts share one site's data. A settings
//     file that is there but cannot be read, or names no full path, stops
//     the program with a message: falling back to the account's own folder
//     would split the site's events over folders without anyone noticing;
//  2. the program's own folder when this account can write there (the
//     portable layout of older sites and of the build tree), unless it is the
//     folder the package installs the program into: an administrator starting
//     the installed program must not fill /usr/bin with data;
//  3. the per-user application data folder.
class DataFolder {
public:
    enum class Kind { Shared, Portable, PerUser };

    struct Inputs {
        QString programFolder;   // where the running program lives
        QString installedFolder; // where the installed package puts it (may be empty)
        QString machineSettings; // the machine-wide settings file (may be missing)
        QString userFolder;      // the per-user application data folder for this program
    };

    struct Choice {
        QString path; // absolute, with a trailing '/'
        Kind kind = Kind::PerUser;
        QString settingsFile; // Shared: the file that named the folder
        QString group;        // Shared: the group a missing folder is made for ([Data] Group=...)
        // Why the program cannot run on a data folder, for the operator (or
        // the collector's log): what is wrong, then "\r\n\n" and what to do.
        // Empty while all is well.
        QString problem;
    };

    using WritableProbe = std::function<bool(const QString &folder)>;

    // The inputs of this machine and build.
    static Inputs systemInputs();
    // The rule above; `writable` tells whether this account may create files
    // in a folder. A settings file that cannot be used gives a choice with
    // no path and the problem set.
    [[nodiscard]] static Choice choose(const Inputs &inputs, const WritableProbe &writable = canWriteIn);
    // Creates the folder when missing and sets the mode of every file and
    // folder the program creates from now on: its owner only, or its owner
    // and group for a shared folder. A missing shared folder is made only
    // for the group the settings file names, with that group and setgid, so
    // every account of the group can work in it. A folder that accounts
    // outside its owner and group may write is refused: any of them could
    // put links or files of their own in place of the site's. On success
    // the path is the folder's own (links resolved); on failure
    // `choice.problem` says why.
    [[nodiscard]] static bool prepare(Choice &choice);

    // True when a file can be created (and removed again) in `folder`; the
    // permission bits alone do not tell (read-only mounts, ACLs, root).
    [[nodiscard]] static bool canWriteIn(const QString &folder);
    // The problem as one line, for a log.
    static QString oneLine(const QString &problem);

    static QString kindText(Kind kind);
};

} // namespace kvr
