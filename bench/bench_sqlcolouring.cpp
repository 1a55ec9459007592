// One colouring run of the SQL editor over a 10,000-line script: the pure colouring
// (eight passes and the colour map) and the whole run in the editor, formats applied.
//   build/bench/bench_sqlcolouring [lines]
#include "benchtools.h"
#include "controls/sqlcolouring.h"
#include "controls/textareacode.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>

namespace {

QString script(int lines)
{
    static const char* const kLines[] = {
        "CREATE TABLE IF NOT EXISTS [Kunden] (id INTEGER PRIMARY KEY, name TEXT NOT NULL, plz TEXT);",
        "INSERT INTO Kunden (name, plz) VALUES ('Müller & Söhne', '80331'); -- first customer",
        "SELECT k.name, count(*) AS n FROM Kunden k JOIN Orders o ON o.kid = k.id WHERE o.total >= 12.50",
        "  AND o.datum BETWEEN '2024-01-01' AND '2024-12-31' GROUP BY k.name HAVING n > 3 ORDER BY n DESC;",
        "/* block comment over",
        "   two lines */ UPDATE Orders SET total = total * 1.19 WHERE \"status\" != 'paid';",
        "DELETE FROM Orders WHERE id IN (SELECT id FROM Orders WHERE total < 0 OR total IS NULL);",
        "",
    };
    QStringList out;
    for (int i = 0; i < lines; ++i)
        out << QString::fromUtf8(kLines[i % std::size(kLines)]);
    return out.join('\n');
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int lines = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10000;
    const QString text = script(lines);
    QTextStream out(stdout);

    const SqlColouring::Colours colours{QColor(0, 0, 0), QColor(0x9F795B), QColor(0x007700),
                                        QColor(0x770000), QColor(0x007700), QColor(0x808080),
                                        QColor(0x808080)};
    SqlColouring::colourMap(text.left(100), colours); // compiles the patterns
    int runs = 0;
    const double pure = bestOf(11, [&] { runs = int(SqlColouring::colourRuns(text, colours).size()); });
    const double map = bestOf(11, [&] { SqlColouring::colourMap(text, colours); });

    TextAreaCode editor;
    editor.resize(800, 600);
    editor.show();
    editor.setPlainText(text);
    QApplication::processEvents();
    // Every round starts from an uncoloured text, as after a paste.
    double whole = 1e18;
    for (int i = 0; i < 11; ++i) {
        editor.setPlainText(text);
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        editor.resetHighlighter(true);
        whole = std::min(whole, t.nsecsElapsed() / 1e6);
    }
    // A run over an already coloured, unchanged text.
    const double again = bestOf(11, [&] { editor.resetHighlighter(true); });

    out << lines << " lines, " << text.size() << " characters, " << runs << " runs\n"
        << "colour runs (8 passes):        " << pure << " ms\n"
        << "colour map:                    " << map << " ms\n"
        << "editor run, uncoloured text:   " << whole << " ms\n"
        << "editor run, same colours:      " << again << " ms\n";
    return 0;
}
