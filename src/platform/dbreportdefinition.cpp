#include "platform/dbreportdefinition.h"

#include "platform/recordset.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <sqlcipher/sqlite3.h>

namespace ReportTexts {

namespace {

const QString kPortrait = QStringLiteral("portrait");
const QString kLandscape = QStringLiteral("landscape");

bool readColumns(QXmlStreamReader& xml, QList<ReportColumn>& columns)
{
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("column")) {
            xml.raiseError(QStringLiteral("unexpected element <%1> in <columns>").arg(xml.name()));
            return false;
        }
        const QXmlStreamAttributes a = xml.attributes();
        if (!a.hasAttribute(QLatin1String("field"))) {
            xml.raiseError(QStringLiteral("a column without a field"));
            return false;
        }
        ReportColumn c;
        c.field = a.value(QLatin1String("field")).toString();
        c.title = a.hasAttribute(QLatin1String("title")) ? a.value(QLatin1String("title")).toString()
                                                         : c.field;
        c.width = sanitizedWidth(a.value(QLatin1String("width")).toString());
        columns.append(c);
        xml.skipCurrentElement();
    }
    return !xml.hasError();
}

} // namespace

QString toXml(const ReportDefinition& definition)
{
    QString text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("report"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    xml.writeTextElement(QStringLiteral("title"), definition.title);
    xml.writeTextElement(QStringLiteral("orientation"), definition.landscape ? kLandscape : kPortrait);
    xml.writeStartElement(QStringLiteral("columns"));
    for (const ReportColumn& c : definition.columns) {
        xml.writeEmptyElement(QStringLiteral("column"));
        xml.writeAttribute(QStringLiteral("field"), c.field);
        xml.writeAttribute(QStringLiteral("title"), c.title);
        xml.writeAttribute(QStringLiteral("width"), QString::number(c.width));
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return text;
}

bool fromXml(const QString& text, ReportDefinition& out, QString* reason)
{
    QXmlStreamReader xml(text);
    ReportDefinition read;
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("report")) {
        if (!xml.hasError())
            xml.raiseError(QStringLiteral("not a report definition"));
    } else {
        while (!xml.hasError() && xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("title")) {
                read.title = xml.readElementText();
            } else if (xml.name() == QLatin1String("orientation")) {
                const QString o = xml.readElementText().trimmed();
                if (o != kPortrait && o != kLandscape)
                    xml.raiseError(QStringLiteral("unknown orientation \"%1\"").arg(o));
                read.landscape = o == kLandscape;
            } else if (xml.name() == QLatin1String("columns")) {
                readColumns(xml, read.columns);
            } else {
                xml.skipCurrentElement(); // written by a later version; not ours to read
            }
        }
        // Nothing may follow the root element but blanks.
        while (!xml.hasError() && !xml.atEnd())
            xml.readNext();
    }
    if (xml.hasError()) {
        if (reason)
            *reason = QStringLiteral("%1 (line %2, column %3)")
                          .arg(xml.errorString())
                          .arg(xml.lineNumber())
                          .arg(xml.columnNumber());
        return false;
    }
    out = read;
    return true;
}

ReportDefinition effective(const ReportDefinition& definition, const QStringList& fields,
                           const QString& name, const QList<int>& widths)
{
    ReportDefinition shown = definition;
    if (shown.title.isEmpty())
        shown.title = name;
    if (shown.columns.isEmpty())
        for (int f = 0; f < fields.size(); ++f)
            shown.columns.append({fields.at(f), fields.at(f), widths.value(f, kDefaultWidth)});
    return shown;
}

int sanitizedWidth(const QString& text)
{
    bool ok = false;
    const int w = text.trimmed().toInt(&ok);
    if (!ok || w <= 0)
        return kDefaultWidth;
    return qBound(kMinWidth, w, kMaxWidth);
}

QString pageSettingsText(const QPrinter& printer)
{
    const QPageLayout layout = printer.pageLayout();
    const QSizeF paper = layout.pageSize().size(QPageSize::Point);
    const QMarginsF m = layout.margins(QPageLayout::Point);
    return QStringLiteral("paper=%1x%2;orientation=%3;margins=%4,%5,%6,%7")
        .arg(paper.width())
        .arg(paper.height())
        .arg(layout.orientation() == QPageLayout::Landscape ? kLandscape : kPortrait)
        .arg(m.left())
        .arg(m.top())
        .arg(m.right())
        .arg(m.bottom());
}

void applyPageSettings(const QString& text, QPrinter& printer)
{
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = part.section(QLatin1Char('='), 0, 0).trimmed();
        const QString value = part.section(QLatin1Char('='), 1).trimmed();
        if (key == QLatin1String("paper")) {
            bool okW = false;
            bool okH = false;
            const double w = value.section(QLatin1Char('x'), 0, 0).toDouble(&okW);
            const double h = value.section(QLatin1Char('x'), 1).toDouble(&okH);
            if (okW && okH && w > 0 && h > 0)
                printer.setPageSize(QPageSize(QSizeF(w, h), QPageSize::Point));
        } else if (key == QLatin1String("orientation")) {
            if (value == kPortrait || value == kLandscape)
                printer.setPageOrientation(value == kLandscape ? QPageLayout::Landscape
                                                               : QPageLayout::Portrait);
        } else if (key == QLatin1String("margins")) {
            const QStringList v = value.split(QLatin1Char(','));
            if (v.size() != 4)
                continue;
            double m[4];
            bool all = true;
            for (int i = 0; i < 4; ++i) {
                bool ok = false;
                m[i] = v.at(i).toDouble(&ok);
                all = all && ok && m[i] >= 0;
            }
            if (all)
                printer.setPageMargins(QMarginsF(m[0], m[1], m[2], m[3]), QPageLayout::Point);
        }
    }
}

ReportRows readRows(RecordSet& rs, int firstField)
{
    ReportRows out;
    const int first = qMax(1, firstField) - 1;
    const int count = rs.fieldCount();
    for (int k = first; k < count; ++k)
        out.fields << rs.columnName(k);
    for (; !rs.eof(); rs.moveNext()) {
        QStringList row;
        row.reserve(count - first);
        for (int k = first; k < count; ++k) {
            if (rs.columnType(k) == SQLITE_BLOB) {
                row << QStringLiteral("BLOB, %1 bytes").arg(rs.blobView(k).size());
            } else {
                const QByteArrayView v = rs.textView(k);
                row << QString::fromUtf8(v.data(), v.size());
            }
        }
        out.rows.append(row);
    }
    return out;
}

} // namespace ReportTexts
