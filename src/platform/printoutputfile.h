#pragma once

#include <QString>

class QPrinter;

// A print job whose output is a PDF file is written to a new file beside the
// target and takes the target's place only when the whole job was written. A
// job that is cancelled or fails leaves no file behind, and a file that stood at
// the target stays as it was. A job for a printer passes through unchanged.
//
// Made after the print dialog and before the painter begins on the printer; the
// printer names its chosen file again when this object is gone.
class PrintOutputFile
{
public:
    explicit PrintOutputFile(QPrinter& printer);
    ~PrintOutputFile();
    PrintOutputFile(const PrintOutputFile&) = delete;
    PrintOutputFile& operator=(const PrintOutputFile&) = delete;

    // False when the new file beside the target could not be made; the job
    // must not start then.
    bool ready() const { return ready_; }
    // Puts the finished file in place of the target (after the painter ended).
    // Answers false, with errorString, when that failed; nothing is left then.
    bool commit();
    QString errorString() const { return error_; }

private:
    QPrinter& printer_;
    QString target_;
    QString temp_;
    QString error_;
    bool ready_ = true;
};
