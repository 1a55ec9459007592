/*
 * Checks how labels are fitted to their text: by growing the box, or by shortening the text and
 * keeping the whole of it as tooltip. Expected sizes come from the label's own size hint,
 * heightForWidth and font metrics, so the checks don't depend on one font. The labels are never
 * shown; geometry set directly is enough.
 */
#include "controls/textfit.h"

#include <QLabel>
#include <QtTest>

class TstTextFit : public QObject
{
    Q_OBJECT

private slots:
    void growKeepsTheAlignedEdge_data();
    void growKeepsTheAlignedEdge();
    void wrappedLabelGrowsInHeight();
    void elidedTextCarriesTheWholeTextAsTip();
};

void TstTextFit::growKeepsTheAlignedEdge_data()
{
    QTest::addColumn<int>("align");
    QTest::newRow("left") << int(Qt::AlignLeft);
    QTest::newRow("right") << int(Qt::AlignRight);
    QTest::newRow("centre") << int(Qt::AlignHCenter);
}

void TstTextFit::growKeepsTheAlignedEdge()
{
    QFETCH(int, align);
    // Declared before the label, so the label is destroyed first and leaves its parent. The other
    // way round, the form would delete a label that lives on the stack.
    QWidget form;
    QLabel label(QStringLiteral("A heading far wider than its box"), &form);
    label.setAlignment(Qt::Alignment(align) | Qt::AlignVCenter);
    const QRect before(100, 50, 30, 4);
    label.setGeometry(before);
    TextFit::growToText(&label);
    const QRect after = label.geometry();
    QVERIFY(after.width() >= label.sizeHint().width());
    QVERIFY(after.height() >= label.sizeHint().height());
    // The box spans y 50 to 53, centre 51, and growth has to spread evenly above and below it.
    QCOMPARE(after.center().y(), before.center().y());
    // Left keeps x 100 and right keeps x 129. Centred text may move by one pixel, since going from
    // width 30 to an odd width shifts the centre by half a pixel.
    if (align == Qt::AlignLeft)
        QCOMPARE(after.left(), before.left());
    else if (align == Qt::AlignRight)
        QCOMPARE(after.right(), before.right());
    else
        QVERIFY(qAbs(after.center().x() - before.center().x()) <= 1);

    // A box already large enough stays as it is.
    const QRect roomy(10, 10, 2000, 200);
    label.setGeometry(roomy);
    TextFit::growToText(&label);
    QCOMPARE(label.geometry(), roomy);
}

void TstTextFit::wrappedLabelGrowsInHeight()
{
    QWidget form;
    QLabel label(QStringLiteral("A note long enough to wrap over several lines in a narrow box"),
                 &form);
    label.setWordWrap(true);
    label.setGeometry(5, 5, 120, 10);
    TextFit::growToText(&label);
    QCOMPARE(label.width(), 120);
    // With word wrap the width stays fixed and only the height follows the text.
    QCOMPARE(label.height(), label.heightForWidth(120));
    QVERIFY(label.height() > 2 * label.fontMetrics().height());
}

void TstTextFit::elidedTextCarriesTheWholeTextAsTip()
{
    QWidget form;
    QLabel label(&form);
    label.setGeometry(0, 0, 60, 20);
    const QString longText = QStringLiteral("journal_mode = wal, and a great deal more");
    TextFit::setElidedText(&label, longText);
    QVERIFY(label.text() != longText);
    QVERIFY(label.text().endsWith(QChar(0x2026)));
    QCOMPARE(label.toolTip(), longText);
    // The ellipsis counts towards the 60 pixels too.
    QVERIFY(label.fontMetrics().horizontalAdvance(label.text()) <= 60);

    // Uses the same label again, so a tooltip left from the long text would show up.
    TextFit::setElidedText(&label, QStringLiteral("wal"));
    QCOMPARE(label.text(), QStringLiteral("wal"));
    QVERIFY(label.toolTip().isEmpty());
}

QTEST_MAIN(TstTextFit)
#include "tst_textfit.moc"
