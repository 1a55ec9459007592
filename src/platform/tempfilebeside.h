#pragma once

#include <QString>

// A new, empty, hidden file beside a target and named after it (".name.XXXXXX"),
// into which a copy is written before it takes the target's place. While the
// object lives it holds an flock on the file, where the file system has flock:
// a copy still being written is told from one that a killed run left behind,
// whose lock the system let go with the process. The flock is independent of
// the engine's POSIX locks, but closing it drops those this process holds on
// the file: the object must outlive every connection on it.
class TempFileBeside
{
public:
    explicit TempFileBeside(const QString& target);
    ~TempFileBeside();
    TempFileBeside(const TempFileBeside&) = delete;
    TempFileBeside& operator=(const TempFileBeside&) = delete;

    // The file's path; empty when the folder takes no new file.
    QString path() const { return path_; }
    // Removes the file with the journal, log and shared-memory files the engine
    // may have made beside it.
    void remove() const;

    // Removes what earlier runs killed while writing a copy for `target` left in
    // its folder: the regular files with exactly the names this class gives such
    // copies that no running copy holds, and their companions. Nothing else.
    static void removeLeftovers(const QString& target);

private:
    QString path_;
    int fd_ = -1;
};
