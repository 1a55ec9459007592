#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The SQL colouring of the SQL editor, as plain functions of the text: eight passes
// over the whole text, each giving its colour to every match of one pattern, a later
// pass overwriting an earlier one on the same characters.
namespace SqlColouring {

// The colours of the passes, in pass order after the whole-text pass.
struct Colours
{
    QColor text;          // the whole text first
    QColor keywords;
    QColor numbers;
    QColor operators;
    QColor strings;       // single- and double-quoted texts
    QColor lineComments;
    QColor blockComments;
};

// One coloured stretch of the text, in characters (UTF-16 code units) from its start.
struct Run
{
    int start = 0;
    int length = 0;
    QColor colour;
};

// The SQL words the editor colours as keywords, joined with "|": sorted without
// regard to case, duplicates and words holding "," "(" or ")" removed, all but the
// first lower-cased. Built once; the same text for every editor.
const QString& makeKeywords();

// The runs of every pass in pass order; applied one after another they give each
// character its colour. The first run covers the whole text. An empty text has no run.
QList<Run> colourRuns(const QString& text, const Colours& colours);

// The colour of every character of the text after all passes (one entry per UTF-16
// code unit). Line ends get colours too, which callers ignore.
QList<QRgb> colourMap(const QString& text, const Colours& colours);

} // namespace SqlColouring
