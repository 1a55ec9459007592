/*
 * Carries a report definition to XML text and back, a page setup between a printer and a short
 * text, and a record set's rows into plain lists. toXml marks and escapes the texts that XML would
 * alter, and fromXml undoes this with the matching helpers, so the two sides must change together.
 * While a definition is read, errors are raised on the stream reader and turned into an answer in
 * one place, at the end of fromXml. Nothing is kept between calls: what a function needs comes in
 * through its arguments.
 */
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

// Written into and compared with both the XML and the page setup text; with another spelling
// fromXml would refuse definitions already stored.
const QString kPortrait = QStringLiteral("portrait");
const QString kLandscape = QStringLiteral("landscape");
// Marks an element whose texts are written escaped.
const QString kEscaped = QStringLiteral("escaped");

// Whether XML 1.0 gives the code unit back as written: a CR in an element's text
// comes back as LF, and the other control characters but TAB and LF, U+FFFE,
// U+FFFF and unpaired surrogates cannot stand in XML at all (the writer drops them).
bool keptByXml(const QString& text, qsizetype at)
{
    const char16_t c = text.at(at).unicode();
    if (c < 0x20)
        return c == u'\t' || c == u'\n';
    if (c == 0xFFFE || c == 0xFFFF)
        return false;
    // Both halves of a pair must get the same verdict, or one would be escaped and the other
    // written alone: D83D followed by DE00 is kept twice, while D83D as the last unit is not kept.
    if (QChar::isHighSurrogate(c))
        return at + 1 < text.size() && text.at(at + 1).isLowSurrogate();
    if (QChar::isLowSurrogate(c))
        return at > 0 && text.at(at - 1).isHighSurrogate();
    return true;
}

bool needsEscape(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!keptByXml(text, i))
            return true;
    return false;
}

// The escaped form: a backslash doubled, each unit XML does not keep as "\u"
// and four hex digits; everything else as it stands. Only elements marked
// escaped hold it, so a text without such units is written as it always was.
QString escaped(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (keptByXml(text, i))
            out += c;
        else
            out += QLatin1String("\\u")
                   + QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    }
    return out;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// Reverses escaped(); false for a backslash that starts no escape of it.
bool unescaped(const QString& text, QString& out)
{
    // After a false answer this holds only what was decoded before the bad backslash.
    out.clear();
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\\')) {
            out += c;
            ++i;
            continue;
        }
        if (i + 5 >= text.size() || text.at(i + 1) != QLatin1Char('u'))
            return false;
        char16_t unit = 0;
        for (qsizetype k = i + 2; k < i + 6; ++k) {
            const int digit = hexDigit(text.at(k));
            if (digit < 0)
                return false;
            // Four hex digits fill sixteen bits exactly, so nothing overflows: 000D runs through
            // 0, 0, 0 and 13, the CR.
            unit = char16_t(unit * 16 + digit);
        }
        out += QChar(unit);
        i += 5;
    }
    return true;
}

// The text of an element or attribute, unescaped when its element is marked.
QString readText(QXmlStreamReader& xml, bool isEscaped, const QString& text, const char* what)
{
    if (!isEscaped)
        return text;
    // A failure goes to the reader and not into the return value: the caller gets the part decoded
    // so far and has to ask xml.hasError().
    QString out;
    if (!unescaped(text, out))
        xml.raiseError(QStringLiteral("a malformed escape in the %1").arg(QLatin1String(what)));
    return out;
}

bool isMarkedEscaped(const QXmlStreamAttributes& a)
{
    // A missing attribute reads as empty and so as unmarked; backslashes in such an element are
    // plain characters and must not go through unescaped().
    return a.value(kEscaped) == QLatin1String("1");
}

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
        const bool isEscaped = isMarkedEscaped(a);
        ReportColumn c;
        c.field = readText(xml, isEscaped, a.value(QLatin1String("field")).toString(), "field");
        // Only a missing heading falls back to the field; one that is present but empty stays
        // empty.
        c.title = a.hasAttribute(QLatin1String("title"))
                      ? readText(xml, isEscaped, a.value(QLatin1String("title")).toString(), "title")
                      : c.field;
        if (xml.hasError())
            return false;
        // A missing width arrives here as empty text and becomes the default.
        c.width = sanitizedWidth(a.value(QLatin1String("width")).toString());
        columns.append(c);
        // Moves on to the end of this column; otherwise the next readNextStartElement would meet
        // that end tag, answer false and finish the loop after one column.
        xml.skipCurrentElement();
    }
    // The loop ends the same way at the closing tag and at an error; only the reader knows which
    // it was.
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
    // Texts XML would not give back are escaped, their element marked so.
    if (needsEscape(definition.title)) {
        xml.writeStartElement(QStringLiteral("title"));
        xml.writeAttribute(kEscaped, QStringLiteral("1"));
        xml.writeCharacters(escaped(definition.title));
        xml.writeEndElement();
    } else {
        xml.writeTextElement(QStringLiteral("title"), definition.title);
    }
    xml.writeTextElement(QStringLiteral("orientation"), definition.landscape ? kLandscape : kPortrait);
    xml.writeStartElement(QStringLiteral("columns"));
    for (const ReportColumn& c : definition.columns) {
        // One mark covers both attributes, so if either needs escaping both are escaped. A clean
        // field a\b beside a heading with a CR is written a\\b, because the reader will unescape
        // it too.
        const bool escape = needsEscape(c.field) || needsEscape(c.title);
        xml.writeEmptyElement(QStringLiteral("column"));
        xml.writeAttribute(QStringLiteral("field"), escape ? escaped(c.field) : c.field);
        xml.writeAttribute(QStringLiteral("title"), escape ? escaped(c.title) : c.title);
        xml.writeAttribute(QStringLiteral("width"), QString::number(c.width));
        if (escape)
            xml.writeAttribute(kEscaped, QStringLiteral("1"));
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return text;
}

bool fromXml(const QString& text, ReportDefinition& out, QString* reason)
{
    QXmlStreamReader xml(text);
    // Filled instead of `out`, which must stay untouched if an error turns up late in the text.
    ReportDefinition read;
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("report")) {
        // Raised only where the XML itself is sound but the root is another element; a parser
        // error keeps its own message.
        if (!xml.hasError())
            xml.raiseError(QStringLiteral("not a report definition"));
    } else {
        // The children may come in any order. A missing one leaves its default, a repeated title
        // or orientation replaces the earlier one, and a repeated columns element adds its
        // columns.
        while (!xml.hasError() && xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("title")) {
                // Taken before readElementText, which moves the reader to the end tag, where the
                // attributes are no longer available.
                const bool isEscaped = isMarkedEscaped(xml.attributes());
                read.title = readText(xml, isEscaped, xml.readElementText(), "title");
            } else if (xml.name() == QLatin1String("orientation")) {
                const QString o = xml.readElementText().trimmed();
                if (o != kPortrait && o != kLandscape)
                    xml.raiseError(QStringLiteral("unknown orientation \"%1\"").arg(o));
                read.landscape = o == kLandscape;
            } else if (xml.name() == QLatin1String("columns")) {
                // The answer can be dropped, since an error stays on the reader and ends the loop.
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
    // Title and columns are filled in separately: a definition with a title but no columns keeps
    // its title and still gets every field.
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
    // So "80" gives 80, "5" gives 10 and "5000" gives 2000, while "0", "-3", "12.5" and a number
    // too large for an int give 120.
    bool ok = false;
    const int w = text.trimmed().toInt(&ok);
    if (!ok || w <= 0)
        return kDefaultWidth;
    return qBound(kMinWidth, w, kMaxWidth);
}

QString pageSettingsText(const QPrinter& printer)
{
    const QPageLayout layout = printer.pageLayout();
    // The size of the sheet itself, not turned by the orientation, which is written separately: A4
    // is 595x842 in landscape too.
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
    // Each part takes effect as it is read. pageSettingsText puts the margins last, so they meet a
    // page already sized and turned.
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
            // All four or none: one unreadable or negative margin leaves the printer's margins as
            // they are. Zero is accepted.
            if (all)
                printer.setPageMargins(QMarginsF(m[0], m[1], m[2], m[3]), QPageLayout::Point);
        }
    }
}

ReportRows readRows(RecordSet& rs, int firstField)
{
    ReportRows out;
    // From counting by 1 to an index: 2 becomes 1 and skips one field; 0 and negative values count
    // as 1.
    const int first = qMax(1, firstField) - 1;
    const int count = rs.fieldCount();
    for (int k = first; k < count; ++k)
        out.fields << rs.columnName(k);
    // Uses up the record set, which stands at its end afterwards; a caller that needs the rows
    // again has to keep the copy.
    for (; !rs.eof(); rs.moveNext()) {
        QStringList row;
        row.reserve(count - first);
        for (int k = first; k < count; ++k) {
            // SQLite types belong to the value and not to the column, so the type is asked anew in
            // each row. A blob is shown by its size, as in "BLOB, 3 bytes", because its bytes need
            // not be text.
            if (rs.columnType(k) == SQLITE_BLOB) {
                row << QStringLiteral("BLOB, %1 bytes").arg(rs.blobView(k).size());
            } else {
                const QByteArrayView v = rs.textView(k);
                // Makes a copy, so the row does not depend on the view once the record set moves
                // on.
                row << QString::fromUtf8(v.data(), v.size());
            }
        }
        out.rows.append(row);
    }
    return out;
}

} // namespace ReportTexts
