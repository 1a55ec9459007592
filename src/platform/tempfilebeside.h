#pragma once

#include <QString>

// A new, empty, hidden file beside a target and named after it, into which a copy
// is written before it takes the target's place. The name carries the program's
// mark and the kind of copy: ".name.delvorant-backup-XXXXXX" or
// ".name.delvorant-conversion-XXXXXX" (six letters or digits), which no file of
// the user's or of another program is given by chance. While the object lives it
// holds an flock on the file, where the file system has flock: a copy still being
// written is told from one that a killed run left behind, whose lock the system
// let go with the process. The flock is independent of the engine's POSIX locks,
// but closing it drops those this process holds on the file: the object must
// outlive every connection on it.
class TempFileBeside
{
public:
    enum class Kind {
        Backup,     // a backup's copy, beside the backup file
        Conversion, // an encrypted, decrypted or re-keyed copy, beside the database
    };

    TempFileBeside(const QString& target, Kind kind);
    ~TempFileBeside();
    TempFileBeside(const TempFileBeside&) = delete;
    TempFileBeside& operator=(const TempFileBeside&) = delete;

    // The file's path; empty when the folder takes no new file.
    QString path() const { return path_; }
    // Removes the file with the journal, log and shared-memory files the engine
    // may have made beside it.
    void remove() const;

    // Removes what earlier runs of this kind, killed while writing a copy for
    // `target`, left in its folder: the regular files of this user with exactly
    // the names this class gives such copies that no running copy holds, and
    // their companions. Nothing else, not even a copy of the other kind.
    static void removeLeftovers(const QString& target, Kind kind);

private:
    QString path_;
    int fd_ = -1;
};
