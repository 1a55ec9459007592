#pragma once

#include "platform/dbreportdefinition.h"
#include "platform/sqlitedatabase.h"

#include <QString>

// The report kit: one report on one set of rows. The caller gives it the page
// setup, a name, the data and a stored definition, runs its designer, and reads
// the definition back as text. A definition is our own XML text; the caller keeps
// it as it is.
class DBReport
{
public:
    DBReport() = default;

    // The name the report designer shows in its title and uses for its own settings
    // folder, shared by the whole process; "DBReport" until the application sets it.
    static QString& BrandName();

    // The page setup as the text of ReportTexts::pageSettingsText.
    QString PrinterSettings;
    // The report's name; the title of a new report.
    QString Name;

    // Binds the data: the record set's rows from its current record to its end,
    // copied at once, from field `firstField` on (counted from 1; the fields before
    // it are not the report's). Only index 0 is used; other indexes are ignored.
    void RecordSet(int index, const RecordSetPtr& rs, int firstField = 1);
    // The same with rows the caller has already read.
    void RecordSet(int index, const ReportRows& rows);

    // Loads a definition. An empty text is ignored; a text that is no definition is
    // ignored with a note, and the report keeps the definition it had.
    void LoadXML(const QString& text);
    // Runs the designer; it is always modal, whatever `modal` says. OK keeps the
    // design, Cancel leaves the definition as it was.
    void Designer(bool modal);
    // The definition as text: the loaded text itself as long as nothing changed, so
    // that a caller comparing texts sees no change; the empty text for a new report
    // left as it was.
    QString GetXML() const;

    const ReportDefinition& definition() const { return definition_; }
    const ReportRows& rows() const { return rows_; }

private:
    ReportDefinition definition_;
    ReportDefinition loaded_;
    QString loadedXml_;
    ReportRows rows_;
};
