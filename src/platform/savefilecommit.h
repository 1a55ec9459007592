#pragma once

#include <QString>

class QFileDevice;
class QSaveFile;

// Puts a written QSaveFile in place of its target, or leaves the target as it
// was. The file's buffered rest is flushed and every write checked first:
// QSaveFile::commit() answers true when only its final flush failed (a full
// disk), and would put a cut-off file in the target's place. False, with the
// cause in `reason` when given, whenever the file was not put in place; the new
// file beside the target is removed then.
bool commitSaveFile(QSaveFile& file, QString* reason = nullptr);

// Why a write to `file`, which is to be thrown away, failed. A write the system
// took only in part (the disk filled up in the middle of it) leaves Qt without a
// cause ("Unknown error"): one more byte written at the end then meets the
// system's own refusal, such as "No space left on device", which is named.
QString writeFailureCause(QFileDevice& file);
